/*
 * Carries out the client's DDE calls on the tables in ddeState(). An application first gets an
 * identifier from DdeInitialize, makes string handles for names, connects with them and then sends
 * transactions on the conversation. A handle's value is its key in a table, so each call looks it
 * up afresh. Failures that can be tied to an application are mostly stored in its lastError
 * through fail, for DdeGetLastError to hand out. Servers run inside the client's own call and may
 * change the tables meanwhile.
 */
#include "dde_state.h"
#include "ddeml.h"

#include <strings.h>

#include <cstring>

namespace {

using platform::ddeState;
using platform::DdeState;

constexpr std::size_t kMaxStringLength = 255;

// The pointer leads into a std::map, so it stays good while other entries come and go, but not
// once this application is uninitialised.
platform::DdeInstance* findInstance(DWORD instance) {
    auto& instances = ddeState().instances;
    auto it = instances.find(instance);
    return it == instances.end() ? nullptr : &it->second;
}

// A fresh 16-bit value for a table, never 0 and never one in use.
template <class Table>
WORD freshKey(const Table& table, WORD& next) {
    // 0x10000 tries cover each 16-bit value. The counter moves on with each try, so a freed key is
    // not given out again until it comes round: from 0xFFFF it wraps to 0 and is set to 1.
    for (int tries = 0; tries < 0x10000; ++tries) {
        WORD key = next++;
        if (next == 0) next = 1;
        if (key != 0 && table.find(key) == table.end()) return key;
    }
    // Zero means the table is full; callers can tell it apart because no entry has that key.
    return 0;
}

// Records why a call failed and gives its failure value.
template <class Result = BOOL>
Result fail(platform::DdeInstance& instance, UINT error) {
    // Needs a known application, so callers check findInstance first. Result() is FALSE for a BOOL
    // and the empty handle for handle types.
    instance.lastError = error;
    return Result();
}

const platform::DdeString* findString(HSZ string) {
    auto& strings = ddeState().strings;
    auto it = strings.find(string.value);
    return it == strings.end() ? nullptr : &it->second;
}

}  // namespace

UINT DdeInitialize(LPDWORD instance, PFNCALLBACK callback, DWORD commands, DWORD) {
    if (!instance || !callback) return DMLERR_INVALIDPARAMETER;
    if (commands & APPCLASS_MONITOR) return DMLERR_DLL_USAGE;
    DdeState& state = ddeState();
    // A nonzero identifier means registering again: callback and flags are replaced, while
    // conversations, string uses and the last error stay.
    if (*instance != 0) {
        platform::DdeInstance* known = findInstance(*instance);
        if (!known) return DMLERR_INVALIDPARAMETER;
        known->callback = callback;
        known->commands = commands;
        return DMLERR_NO_ERROR;
    }
    DWORD id = state.nextInstance++;
    state.instances[id] = platform::DdeInstance{callback, commands, DMLERR_NO_ERROR};
    *instance = id;
    return DMLERR_NO_ERROR;
}

BOOL DdeUninitialize(DWORD instance) {
    DdeState& state = ddeState();
    if (!findInstance(instance)) return FALSE;
    for (auto it = state.conversations.begin(); it != state.conversations.end();)
        it = it->second.instance == instance ? state.conversations.erase(it) : std::next(it);
    // Drops all of this application's uses at once, whatever their count. With uses {1: 3, 2: 1},
    // ending application 1 leaves {2: 1} and the string stays; without application 2 it would be
    // erased.
    for (auto it = state.strings.begin(); it != state.strings.end();) {
        it->second.uses.erase(instance);
        it = it->second.uses.empty() ? state.strings.erase(it) : std::next(it);
    }
    state.instances.erase(instance);
    return TRUE;
}

HSZ DdeCreateStringHandle(DWORD instance, LPCSTR text, int codePage) {
    platform::DdeInstance* client = findInstance(instance);
    if (!client) return HSZ();
    if (!text || (codePage != CP_WINANSI && codePage != 0)) return fail<HSZ>(*client, DMLERR_INVALIDPARAMETER);
    std::size_t length = std::strlen(text);
    if (length == 0 || length > kMaxStringLength) return fail<HSZ>(*client, DMLERR_INVALIDPARAMETER);
    DdeState& state = ddeState();
    // Looks for the name before making a handle, which keeps live names unique ignoring case. The
    // lengths must match first, or "PROG" would match the start of "PROGMAN". The first spelling
    // is kept: asking for "Progman" later gives the handle whose text is "PROGMAN".
    for (auto& [key, string] : state.strings) {
        if (string.text.size() == length && strncasecmp(string.text.c_str(), text, length) == 0) {
            ++string.uses[instance];
            return HSZ(key);
        }
    }
    WORD key = freshKey(state.strings, state.nextString);
    if (!key) return fail<HSZ>(*client, DMLERR_LOW_MEMORY);
    platform::DdeString& made = state.strings[key];
    made.text = text;
    made.uses[instance] = 1;
    return HSZ(key);
}

BOOL DdeFreeStringHandle(DWORD instance, HSZ string) {
    platform::DdeInstance* client = findInstance(instance);
    if (!client) return FALSE;
    auto& strings = ddeState().strings;
    auto it = strings.find(string.value);
    if (it == strings.end()) return fail(*client, DMLERR_INVALIDPARAMETER);
    // An application can release only uses it holds itself; a handle known only through another
    // application is refused.
    auto use = it->second.uses.find(instance);
    if (use == it->second.uses.end()) return fail(*client, DMLERR_INVALIDPARAMETER);
    // Entries with a count of zero are removed, so an empty `uses` means nobody holds the string.
    // Created twice by one application, it goes from 2 to 1 on the first free and disappears on
    // the second.
    if (--use->second == 0) it->second.uses.erase(use);
    if (it->second.uses.empty()) strings.erase(it);
    return TRUE;
}

BOOL DdeKeepStringHandle(DWORD instance, HSZ string) {
    platform::DdeInstance* client = findInstance(instance);
    if (!client) return FALSE;
    auto& strings = ddeState().strings;
    auto it = strings.find(string.value);
    if (it == strings.end()) return fail(*client, DMLERR_INVALIDPARAMETER);
    // A missing count starts at 0 and becomes 1, so an application may keep a handle that another
    // one made.
    ++it->second.uses[instance];
    return TRUE;
}

// Failures here give 0 without setting the last error.
DWORD DdeQueryString(DWORD instance, HSZ string, LPSTR buffer, DWORD size, int codePage) {
    platform::DdeInstance* client = findInstance(instance);
    const platform::DdeString* found = findString(string);
    if (!client || !found || (codePage != CP_WINANSI && codePage != 0)) return 0;
    if (!buffer) return static_cast<DWORD>(found->text.size());
    if (size == 0) return 0;
    // One byte is kept for the terminator, and the test for size 0 above keeps size - 1 from
    // wrapping. "PROGMAN" with size 4 gives "PRO" and returns 3; with size 8 it fits whole and
    // returns 7.
    std::size_t n = std::min<std::size_t>(found->text.size(), size - 1);
    std::memcpy(buffer, found->text.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
}

int DdeCmpStringHandles(HSZ first, HSZ second) {
    if (first == second) return 0;
    const platform::DdeString* a = findString(first);
    const platform::DdeString* b = findString(second);
    int order = strcasecmp(a ? a->text.c_str() : "", b ? b->text.c_str() : "");
    // Live names are unique and not empty, so a tie here means that neither handle is known.
    // Ordering by value still gives different handles a steady, nonzero result.
    if (order == 0) order = first.value < second.value ? -1 : 1;
    return order < 0 ? -1 : 1;
}

HCONV DdeConnect(DWORD instance, HSZ service, HSZ topic, PCONVCONTEXT) {
    platform::DdeInstance* client = findInstance(instance);
    if (!client) return HCONV();
    // A null handle is a wildcard, but a nonzero one that is not in the table is an error, so the
    // two cases must be told apart.
    const platform::DdeString* serviceName = service ? findString(service) : nullptr;
    const platform::DdeString* topicName = topic ? findString(topic) : nullptr;
    if ((service && !serviceName) || (topic && !topicName)) return fail<HCONV>(*client, DMLERR_INVALIDPARAMETER);
    std::string wantedTopic = topicName ? topicName->text : std::string();
    DdeState& state = ddeState();
    // A copy: a server's answer may change the list of services.
    std::vector<platform::DdeService> services = state.services;
    for (const platform::DdeService& known : services) {
        if (serviceName && strcasecmp(known.name.c_str(), serviceName->text.c_str()) != 0) continue;
        // Services are tried in list order and the first that accepts gets the conversation; a
        // refusal only moves on to the next.
        if (!known.server->acceptsConnection(wantedTopic)) continue;
        WORD key = freshKey(state.conversations, state.nextConversation);
        if (!key) return fail<HCONV>(*client, DMLERR_LOW_MEMORY);
        // Without a topic the conversation takes the service's name. For "PROGMAN" that is the
        // very topic its execute insists on.
        std::string conversationTopic = wantedTopic.empty() ? known.name : wantedTopic;
        state.conversations[key] = platform::DdeConversation{instance, known.server, conversationTopic};
        return HCONV(key);
    }
    return fail<HCONV>(*client, DMLERR_NO_CONV_ESTABLISHED);
}

BOOL DdeDisconnect(HCONV conversation) {
    // Works for a conversation whose server has gone too, since unregisterDdeServer leaves the
    // entry in the table. No callback is made.
    return ddeState().conversations.erase(conversation.value) ? TRUE : FALSE;
}

HDDEDATA DdeClientTransaction(void* data, DWORD size, HCONV conversation, HSZ, UINT format, UINT type,
                              DWORD timeout, LPDWORD result) {
    // Set before any check, so the early returns leave a defined answer; only the processed and
    // busy cases overwrite it.
    if (result) *result = DDE_FNOTPROCESSED;
    DdeState& state = ddeState();
    auto it = state.conversations.find(conversation.value);
    // With no conversation there is no application to charge the error to, so just the empty
    // handle is returned.
    if (it == state.conversations.end()) return HDDEDATA();
    platform::DdeInstance* client = findInstance(it->second.instance);
    if (!client) return HDDEDATA();
    if (!it->second.server) return fail<HDDEDATA>(*client, DMLERR_NO_CONV_ESTABLISHED);
    if (type != XTYP_EXECUTE) return fail<HDDEDATA>(*client, DMLERR_NOTPROCESSED);
    // Data handles and asynchronous transactions are not offered.
    if (!data || size == 0xFFFFFFFF || timeout == TIMEOUT_ASYNC)
        return fail<HDDEDATA>(*client, DMLERR_INVALIDPARAMETER);
    if (format != CF_TEXT) return fail<HDDEDATA>(*client, DMLERR_NOTPROCESSED);
    const char* text = static_cast<const char*>(data);
    // The command ends at the first NUL or at `size`, whichever comes first: size 12 with a NUL at
    // index 9 gives 9 characters, and data without a NUL is not read past its size.
    std::size_t length = 0;
    while (length < size && text[length] != '\0') ++length;
    std::string command(text, length);
    // Held while the server works, in case it ends the conversation itself.
    std::shared_ptr<platform::DdeServer> server = it->second.server;
    // Topic and instance are copied because the server may cause this table entry to be erased,
    // after which `it` must not be used.
    std::string topic = it->second.topic;
    DWORD instance = it->second.instance;
    platform::DdeExecuteResult answer = server->execute(topic, command);
    // Looked up again: if the application was uninitialised during execute, the earlier pointer
    // would dangle and no error could be stored.
    client = findInstance(instance);
    if (!client) return HDDEDATA();
    switch (answer) {
        case platform::DdeExecuteResult::Processed:
            if (result) *result = DDE_FACK;
            // The 1 only stands for TRUE; it names no data that could be fetched.
            return HDDEDATA(1);
        case platform::DdeExecuteResult::Busy:
            if (result) *result = DDE_FBUSY;
            return fail<HDDEDATA>(*client, DMLERR_BUSY);
        case platform::DdeExecuteResult::TimedOut: return fail<HDDEDATA>(*client, DMLERR_EXECACKTIMEOUT);
        case platform::DdeExecuteResult::NotProcessed: break;
    }
    return fail<HDDEDATA>(*client, DMLERR_NOTPROCESSED);
}

// Successful calls do not reset the error, so it stays until read here or replaced by a later
// failure.
UINT DdeGetLastError(DWORD instance) {
    platform::DdeInstance* client = findInstance(instance);
    if (!client) return DMLERR_DLL_NOT_INITIALIZED;
    UINT error = client->lastError;
    client->lastError = DMLERR_NO_ERROR;
    return error;
}
