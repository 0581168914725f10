// DDEML client calls: initialisation, string handles, finding servers by
// service and topic, execute transactions and their errors, and the client's
// callback.
#include "platform/context.h"
#include "platform/ddeml/dde_state.h"
#include "platform/ddeml/ddeml.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct CallbackCall {
    UINT type;
    HCONV conversation;
};
std::vector<CallbackCall>* g_calls = nullptr;  // the callback has no context argument

// Notes the type and conversation of each call and returns no data. Outside a test the pointer is
// null and the call is dropped.
HDDEDATA recordingCallback(UINT type, UINT, HCONV conversation, HSZ, HSZ, HDDEDATA, DWORD, DWORD) {
    if (g_calls) g_calls->push_back({type, conversation});
    return HDDEDATA();
}

// A server of the test's own: takes topic "Topic" and answers from a script.
class ScriptedServer : public platform::DdeServer {
public:
    // An empty topic stands for a client that named none, and it is accepted like "Topic".
    bool acceptsConnection(const std::string& topic) override { return topic.empty() || topic == "Topic"; }
    // The command is recorded before the answer is given, so `seen` also holds commands that were
    // answered with a refusal.
    platform::DdeExecuteResult execute(const std::string&, const std::string& command) override {
        seen.push_back(command);
        return answer;
    }
    platform::DdeExecuteResult answer = platform::DdeExecuteResult::Processed;
    std::vector<std::string> seen;
};

class DdemlTest : public ::testing::Test {
protected:
    // The context is reset before and after each test, so registered servers do not pass from one
    // to the next. The record is connected before DdeInitialize, so no callback can be missed.
    void SetUp() override {
        platform::resetContext();
        g_calls = &calls;
        ASSERT_EQ(DdeInitialize(&instance, recordingCallback, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
        ASSERT_NE(instance, 0u);
    }
    void TearDown() override {
        // Done while the record is still connected: a callback during the shutdown then lands in a
        // live vector.
        DdeUninitialize(instance);
        g_calls = nullptr;
        platform::resetContext();
    }

    // Sends the text with its terminator counted in the size. The cast is there because the call
    // takes a pointer to non-const data. A timeout of 20000 makes the transaction synchronous, so
    // the answer is known on return.
    HDDEDATA execute(HCONV conversation, const char* text, DWORD* result = nullptr) {
        return DdeClientTransaction(const_cast<char*>(text), static_cast<DWORD>(std::strlen(text) + 1), conversation,
                                    HSZ(), CF_TEXT, XTYP_EXECUTE, 20000, result);
    }

    ScratchFolder scratch;
    // DdeInitialize takes 0 as a request for a new instance, and any other value as the name of
    // one that exists.
    DWORD instance = 0;
    std::vector<CallbackCall> calls;
};

TEST_F(DdemlTest, InitialisationAndItsRefusals) {
    DWORD other = 0;
    EXPECT_EQ(DdeInitialize(nullptr, recordingCallback, APPCMD_CLIENTONLY, 0), DMLERR_INVALIDPARAMETER);
    EXPECT_EQ(DdeInitialize(&other, nullptr, APPCMD_CLIENTONLY, 0), DMLERR_INVALIDPARAMETER);
    EXPECT_EQ(DdeInitialize(&other, recordingCallback, APPCLASS_MONITOR, 0), DMLERR_DLL_USAGE);
    // No instance has this number, so it can be neither renewed nor created.
    other = 999;
    EXPECT_EQ(DdeInitialize(&other, recordingCallback, APPCMD_CLIENTONLY, 0), DMLERR_INVALIDPARAMETER);
    other = 0;
    ASSERT_EQ(DdeInitialize(&other, recordingCallback, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
    EXPECT_NE(other, instance);
    // The value is now a live instance, so this call changes its flags and makes no second one. A
    // single DdeUninitialize therefore ends it, and the next one fails.
    EXPECT_EQ(DdeInitialize(&other, recordingCallback, APPCMD_CLIENTONLY | CBF_SKIP_DISCONNECTS, 0),
              DMLERR_NO_ERROR);
    EXPECT_TRUE(DdeUninitialize(other));
    EXPECT_FALSE(DdeUninitialize(other));
    EXPECT_EQ(DdeGetLastError(other), DMLERR_DLL_NOT_INITIALIZED);
    EXPECT_EQ(DdeCreateStringHandle(other, "PROGMAN", CP_WINANSI), HSZ());
}

TEST_F(DdemlTest, StringHandlesAreSharedByNameAndCounted) {
    HSZ progman = DdeCreateStringHandle(instance, "PROGMAN", CP_WINANSI);
    ASSERT_TRUE(progman);
    // Case is ignored and code page 0 serves as the default, so this gives the same handle and
    // raises its count to two.
    HSZ again = DdeCreateStringHandle(instance, "progman", 0);
    EXPECT_EQ(again, progman);
    EXPECT_EQ(DdeCmpStringHandles(progman, again), 0);
    HSZ other = DdeCreateStringHandle(instance, "Other", CP_WINANSI);
    EXPECT_NE(other, progman);
    EXPECT_NE(DdeCmpStringHandles(progman, other), 0);

    char text[16];
    // The length leaves out the terminator. A null buffer asks for the length only, and a buffer
    // of 4 takes three characters and the terminator, giving "PRO".
    EXPECT_EQ(DdeQueryString(instance, progman, text, sizeof text, CP_WINANSI), 7u);
    EXPECT_STREQ(text, "PROGMAN");
    EXPECT_EQ(DdeQueryString(instance, progman, nullptr, 0, CP_WINANSI), 7u);
    EXPECT_EQ(DdeQueryString(instance, progman, text, 4, CP_WINANSI), 3u);
    EXPECT_STREQ(text, "PRO");

    // Two creations need two frees. The text can still be read after the first, and the third free
    // is refused because the handle is gone.
    EXPECT_TRUE(DdeFreeStringHandle(instance, progman));
    EXPECT_EQ(DdeQueryString(instance, progman, text, sizeof text, CP_WINANSI), 7u);  // one use left
    EXPECT_TRUE(DdeFreeStringHandle(instance, progman));
    EXPECT_FALSE(DdeFreeStringHandle(instance, progman));
    EXPECT_EQ(DdeGetLastError(instance), DMLERR_INVALIDPARAMETER);
    // Reading the error also clears it, so a second read reports none.
    EXPECT_EQ(DdeGetLastError(instance), DMLERR_NO_ERROR);

    const struct {
        const char* text;
        int codePage;
    } refused[] = {{nullptr, CP_WINANSI}, {"", CP_WINANSI}, {"PROGMAN", CP_WINUNICODE}};
    for (const auto& r : refused) {
        EXPECT_EQ(DdeCreateStringHandle(instance, r.text, r.codePage), HSZ());
        EXPECT_EQ(DdeGetLastError(instance), DMLERR_INVALIDPARAMETER);
    }
    // The limit is 255 characters: 256 are refused, and dropping one makes the string acceptable.
    std::string tooLong(256, 'x');
    EXPECT_EQ(DdeCreateStringHandle(instance, tooLong.c_str(), CP_WINANSI), HSZ());
    EXPECT_TRUE(DdeCreateStringHandle(instance, tooLong.substr(1).c_str(), CP_WINANSI));
}

TEST_F(DdemlTest, ServersAreFoundByServiceAndTopic) {
    auto server = std::make_shared<ScriptedServer>();
    platform::registerDdeServer("Scripted", server);
    // Registered as "Scripted" and asked for in small letters, since service names are matched
    // without regard to case.
    HSZ scripted = DdeCreateStringHandle(instance, "scripted", CP_WINANSI);
    HSZ topic = DdeCreateStringHandle(instance, "Topic", CP_WINANSI);
    HSZ progman = DdeCreateStringHandle(instance, "PROGMAN", CP_WINANSI);
    HSZ nowhere = DdeCreateStringHandle(instance, "Nowhere", CP_WINANSI);

    // A null string handle matches any service or topic, while a handle that was never created is
    // refused and not taken as a wildcard.
    const struct {
        const char* what;
        HSZ service;
        HSZ topic;
        bool connects;
    } cases[] = {
        {"the built-in service and topic", progman, progman, true},
        {"a service and its topic", scripted, topic, true},
        {"a service with any topic", scripted, HSZ(), true},
        {"any service with a topic", HSZ(), topic, true},
        {"a service without that topic", progman, topic, false},
        {"a service that is not there", nowhere, progman, false},
        {"a string handle that does not exist", HSZ(0x7777), progman, false},
    };
    for (const auto& c : cases) {
        HCONV conversation = DdeConnect(instance, c.service, c.topic, nullptr);
        EXPECT_EQ(static_cast<bool>(conversation), c.connects) << c.what;
        if (conversation) {
            // A conversation can be ended once; after that its handle is no longer valid.
            EXPECT_TRUE(DdeDisconnect(conversation));
            EXPECT_FALSE(DdeDisconnect(conversation));
        } else {
            EXPECT_NE(DdeGetLastError(instance), DMLERR_NO_ERROR) << c.what;
        }
    }
    HCONV conversation = DdeConnect(instance, scripted, topic, nullptr);
    ASSERT_TRUE(conversation);
    // Shows that the conversation leads to the server that was found: the command arrives there
    // unchanged.
    EXPECT_TRUE(execute(conversation, "[Go]"));
    EXPECT_EQ(server->seen, std::vector<std::string>{"[Go]"});
    EXPECT_TRUE(DdeDisconnect(conversation));
}

TEST_F(DdemlTest, ExecuteAnswersAndErrors) {
    auto server = std::make_shared<ScriptedServer>();
    platform::registerDdeServer("Scripted", server);
    HSZ scripted = DdeCreateStringHandle(instance, "Scripted", CP_WINANSI);
    HSZ topic = DdeCreateStringHandle(instance, "Topic", CP_WINANSI);
    HCONV conversation = DdeConnect(instance, scripted, topic, nullptr);
    ASSERT_TRUE(conversation);

    // NotProcessed and TimedOut give the client the same flags, so only DdeGetLastError tells them
    // apart.
    const struct {
        platform::DdeExecuteResult answer;
        bool accepted;
        DWORD flags;
        UINT error;
    } answers[] = {
        {platform::DdeExecuteResult::Processed, true, DDE_FACK, DMLERR_NO_ERROR},
        {platform::DdeExecuteResult::NotProcessed, false, DDE_FNOTPROCESSED, DMLERR_NOTPROCESSED},
        {platform::DdeExecuteResult::Busy, false, DDE_FBUSY, DMLERR_BUSY},
        {platform::DdeExecuteResult::TimedOut, false, DDE_FNOTPROCESSED, DMLERR_EXECACKTIMEOUT},
    };
    for (const auto& a : answers) {
        server->answer = a.answer;
        // Starts with a value that is none of the expected flags, so a call that left it untouched
        // would fail.
        DWORD flags = 0x1234;
        EXPECT_EQ(static_cast<bool>(execute(conversation, "[Cmd]", &flags)), a.accepted);
        EXPECT_EQ(flags, a.flags);
        EXPECT_EQ(DdeGetLastError(instance), a.error);
    }

    server->answer = platform::DdeExecuteResult::Processed;
    // The array is 12 bytes with a terminator in the middle. The command ends at the first one, so
    // "[Two]" is not sent.
    char text[] = "[One]\0[Two]";
    EXPECT_TRUE(DdeClientTransaction(text, sizeof text, conversation, HSZ(), CF_TEXT, XTYP_EXECUTE, 1000, nullptr));
    EXPECT_EQ(server->seen.back(), "[One]");
    // Here there is no terminator, and the size of 3 ends the command before the 'x'.
    char unterminated[] = {'[', 'A', ']', 'x'};
    EXPECT_TRUE(DdeClientTransaction(unterminated, 3, conversation, HSZ(), CF_TEXT, XTYP_EXECUTE, 1000, nullptr));
    EXPECT_EQ(server->seen.back(), "[A]");

    // In each row one argument is at fault and the rest would be accepted, so the error belongs to
    // that argument. A size of 0xFFFFFFFF says that the pointer is a data handle.
    const struct {
        const char* what;
        void* data;
        DWORD size;
        UINT format;
        UINT type;
        DWORD timeout;
        UINT error;
    } refused[] = {
        {"no data", nullptr, 4, CF_TEXT, XTYP_EXECUTE, 1000, DMLERR_INVALIDPARAMETER},
        {"a data handle", text, 0xFFFFFFFF, CF_TEXT, XTYP_EXECUTE, 1000, DMLERR_INVALIDPARAMETER},
        {"asynchronous", text, sizeof text, CF_TEXT, XTYP_EXECUTE, TIMEOUT_ASYNC, DMLERR_INVALIDPARAMETER},
        {"not text", text, sizeof text, CF_BITMAP, XTYP_EXECUTE, 1000, DMLERR_NOTPROCESSED},
        {"a request", text, sizeof text, CF_TEXT, XTYP_REQUEST, 1000, DMLERR_NOTPROCESSED},
    };
    std::size_t seenBefore = server->seen.size();
    for (const auto& r : refused) {
        EXPECT_FALSE(DdeClientTransaction(r.data, r.size, conversation, HSZ(), r.format, r.type, r.timeout, nullptr))
            << r.what;
        EXPECT_EQ(DdeGetLastError(instance), r.error) << r.what;
    }
    // The refusals are made before the server is asked, so its record has not grown.
    EXPECT_EQ(server->seen.size(), seenBefore);

    EXPECT_TRUE(DdeDisconnect(conversation));
    EXPECT_FALSE(execute(conversation, "[Cmd]"));
}

TEST_F(DdemlTest, TheClientHearsWhenItsServerGoes) {
    // A second client that asks not to hear of disconnections. Both share one callback and one
    // record, so exactly one call below proves that this client was left out.
    DWORD quiet = 0;
    ASSERT_EQ(DdeInitialize(&quiet, recordingCallback, APPCMD_CLIENTONLY | CBF_SKIP_DISCONNECTS, 0), DMLERR_NO_ERROR);
    platform::registerDdeServer("Scripted", std::make_shared<ScriptedServer>());
    HSZ scripted = DdeCreateStringHandle(instance, "Scripted", CP_WINANSI);
    HSZ quietName = DdeCreateStringHandle(quiet, "Scripted", CP_WINANSI);
    HCONV conversation = DdeConnect(instance, scripted, HSZ(), nullptr);
    HCONV quietConversation = DdeConnect(quiet, quietName, HSZ(), nullptr);
    ASSERT_TRUE(conversation);
    ASSERT_TRUE(quietConversation);

    // Removal ignores case too, like the lookup by service name.
    platform::unregisterDdeServer("SCRIPTED");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].type, XTYP_DISCONNECT);
    EXPECT_EQ(calls[0].conversation, conversation);
    // The conversation is dead but its handle is not yet freed. Transactions fail with their own
    // error, while the client may still disconnect once to give the handle back.
    EXPECT_FALSE(execute(conversation, "[Cmd]"));
    EXPECT_EQ(DdeGetLastError(instance), DMLERR_NO_CONV_ESTABLISHED);
    EXPECT_TRUE(DdeDisconnect(conversation));
    EXPECT_FALSE(DdeDisconnect(conversation));
    EXPECT_FALSE(DdeConnect(instance, scripted, HSZ(), nullptr));
    EXPECT_EQ(DdeGetLastError(instance), DMLERR_NO_CONV_ESTABLISHED);
    // TearDown ends only the fixture's instance, so this one is ended here.
    DdeUninitialize(quiet);
}

TEST_F(DdemlTest, UninitialisingEndsConversationsAndFreesStrings) {
    HSZ progman = DdeCreateStringHandle(instance, "PROGMAN", CP_WINANSI);
    HCONV conversation = DdeConnect(instance, progman, progman, nullptr);
    ASSERT_TRUE(conversation);
    // Ends the open conversation as well, so disconnecting it afterwards is refused.
    EXPECT_TRUE(DdeUninitialize(instance));
    EXPECT_FALSE(DdeDisconnect(conversation));
    // The variable still holds the old number, which names no instance now. It has to be set to 0
    // before a new one can be had, and TearDown then ends that new one.
    ASSERT_EQ(DdeInitialize(&instance, recordingCallback, APPCMD_CLIENTONLY, 0), DMLERR_INVALIDPARAMETER);
    instance = 0;
    ASSERT_EQ(DdeInitialize(&instance, recordingCallback, APPCMD_CLIENTONLY, 0), DMLERR_NO_ERROR);
    char text[16];
    // String handles belong to the instance that made them, so the old one reads as length 0 in
    // the new instance.
    EXPECT_EQ(DdeQueryString(instance, progman, text, sizeof text, CP_WINANSI), 0u);
    // A client that ends its own conversations is not told of it through the callback.
    EXPECT_TRUE(calls.empty());
}

}  // namespace
