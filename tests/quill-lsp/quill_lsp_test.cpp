// quill-lsp's parts: the framing, the documents and their positions, the C
// text around a cursor, the include block, and the server over a database
// that changes under it.
#include "call_site.h"
#include "database_set.h"
#include "include_block.h"
#include "json_access.h"
#include "language_server.h"
#include "message_reader.h"
#include "text_document.h"
#include "utf_text.h"

#include "core/index_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// Checks a language server from its smallest parts upward, mostly with tables of literal input and
// expected result. The parts are first called directly; then the LiveServer fixture runs the whole
// server in this process over a real database file. There each request passes through framed() and
// send() into the server, whose output callback appends to one string that answers() unframes,
// parses and empties. The length written here counts the bytes of the body, not its characters, as
// the reader needs to find the next header.
std::string framed(const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; }

// Every event the reader gives for the bytes, fed in pieces of `step`.
std::vector<std::string> readAll(const std::string& bytes, std::size_t step) {
    // One reader lives through all the pieces, so a header or body cut in two must be kept between
    // feeds. The inner loop drains it after each feed because one piece can complete several
    // messages: the first table row, fed whole, yields both "{}" and "[1]". Neighbouring bad
    // headers are merged in the result, so a table row can't tell one from two in a row.
    MessageReader reader;
    std::vector<std::string> out;
    std::string body;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        reader.feed(std::string_view(bytes).substr(at, step));
        for (;;) {
            const MessageReader::Event event = reader.next(body);
            if (event == MessageReader::Event::None) break;
            // One stretch of junk may be dropped in several parts as it comes.
            if (event == MessageReader::Event::BadHeader && !out.empty() && out.back() == "<bad header>") continue;
            out.push_back(event == MessageReader::Event::Message ? body
                          : event == MessageReader::Event::BadHeader ? "<bad header>"
                                                                     : "<too large>");
        }
    }
    return out;
}

TEST(MessageReader, FramesWhateverPiecesTheBytesComeIn) {
    struct Case {
        std::string bytes;
        std::vector<std::string> events;
    };
    // One byte over the limit, with the body really present: the reader has to skip all of it for
    // the "{}" that follows to come out as a message.
    const std::string big = "Content-Length: " + std::to_string(MessageReader::kMaxBody + 1) + "\r\n\r\n" +
                            std::string(MessageReader::kMaxBody + 1, 'x');
    // Rows that begin with a broken header end in a good message, so they check recovery as well
    // as refusal. A length of zero is still a message, with an empty body, while an incomplete
    // body gives no event at all. The length too big for 64 bits counts as a bad header, not as a
    // body that is too large.
    const Case cases[] = {
        {framed("{}") + framed("[1]"), {"{}", "[1]"}},
        {"content-length: 2\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n{}", {"{}"}},
        {"Content-Length: 2\n\n{}", {"{}"}},  // bare LF lines
        {"Content-Length: 0\r\n\r\n", {""}},
        {"X: 1\r\n\r\n" + framed("{}"), {"<bad header>", "{}"}},
        {"Content-Length: 2x\r\n\r\n" + framed("{}"), {"<bad header>", "{}"}},
        {"Content-Length: 99999999999999999999999\r\n\r\n" + framed("{}"), {"<bad header>", "{}"}},
        {big + framed("{}"), {"<too large>", "{}"}},
        {std::string(MessageReader::kMaxHeader + 10, 'h') + "\r\n\r\n" + framed("{}"), {"<bad header>", "{}"}},
        // Junk in front of a header on the same line: read from the field on.
        {"junk}Content-Length: 2\r\n\r\n{}", {"{}"}},
        {"Content-Length: 10\r\n\r\n{}", {}},  // waits for the rest
    };
    // The same events must come out for each piece size. Steps of one byte cut between CR and LF
    // and inside the field name; the last step gives the whole stream at once.
    for (const Case& c : cases)
        for (std::size_t step : {std::size_t{1}, std::size_t{7}, c.bytes.size()}) {
            // Feeding a huge stream byte by byte would be slow; it still runs in pieces of 7 and
            // whole.
            if (step == 1 && c.bytes.size() > 100000) continue;
            EXPECT_EQ(readAll(c.bytes, step), c.events) << c.bytes.substr(0, 60) << " in pieces of " << step;
        }
}

// CR LF, a lone CR and a lone LF each end a line, so the four lines begin at bytes 0, 6, 13 and
// 18, and the text ends at 21.
TEST(TextDocument, PositionsCountUtf16UnitsAndEveryLineBreak) {
    // "é" is 2 bytes and 1 unit, the emoji 4 bytes and 2 units.
    const TextDocument document("a\xC3\xA9z\r\nx\xF0\x9F\x98\x80y\rlast\nend", 1);
    struct Case {
        std::int64_t line, character;
        std::size_t offset;
    };
    const Case cases[] = {
        {0, 0, 0}, {0, 1, 1}, {0, 2, 3}, {0, 3, 4}, {0, 99, 4},  // past the end: before the CR LF
        {1, 1, 7}, {1, 2, 7},                                        // inside the pair: its start
        {1, 3, 11}, {1, 4, 12}, {2, 0, 13}, {3, 3, 21}, {9, 0, 21},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(document.offsetOf({c.line, c.character}), c.offset) << c.line << ":" << c.character;
        // Clamped positions and the one inside the pair don't come back as they went in, so they
        // are left out of the way back. The loop compares the line alone; the two checks after it
        // cover the character.
        if (c.character <= 3 && c.line < 4 && !(c.line == 1 && c.character == 2)) {
            const TextDocument::Position back = document.positionOf(c.offset);
            EXPECT_EQ(back.line, c.line) << c.offset;
        }
    }
    // Byte 12 is 6 bytes into its line but 4 units: one for "x", two for the emoji, one for "y".
    EXPECT_EQ(document.positionOf(12).character, 4);
    EXPECT_EQ(document.positionOf(4).character, 3);
}

TEST(TextDocument, ChangesByRangeInEitherOrderAndBounded) {
    TextDocument document("int main(void)\n{\n}\n", 1);
    // An empty range inserts without removing anything, here just after the brace.
    ASSERT_TRUE(document.replace({1, 1}, {1, 1}, "\n    return 0;"));
    EXPECT_EQ(document.text(), "int main(void)\n{\n    return 0;\n}\n");
    ASSERT_TRUE(document.replace({2, 12}, {2, 4}, "exit(0)"));  // end before start
    EXPECT_EQ(document.text(), "int main(void)\n{\n    exit(0);\n}\n");
    ASSERT_TRUE(document.replace({0, 0}, {99, 0}, "x"));
    EXPECT_EQ(document.text(), "x");
    // A text one byte over the limit is refused and the former text is kept, as the next line
    // checks.
    EXPECT_FALSE(document.setText(std::string(TextDocument::kMaxText + 1, 'a')));
    EXPECT_EQ(document.text(), "x");
}

TEST(CallSite, FindsTheCallAndItsArgumentAsTheCompilerReadsTheText) {
    struct Case {
        const char* text;  // the cursor at '|'
        const char* call;  // "" when none
        int argument;
        const char* word;
        bool comment = false;
    };
    // Commas count for the innermost open call alone: those inside strings, character constants,
    // comments, brackets or finished inner calls are passed over. In the printf row the commas
    // after the format, after f(a, b) and after c[1, 2] make argument 3. A keyword such as "if" is
    // no call, an open brace hides the call around it, and a number is not a word.
    const Case cases[] = {
        {"x = open(|", "open", 0, ""},
        {"x = open(p, O_R|", "open", 1, "O_R"},
        {"open(\"a,b\", '(', |", "open", 2, ""},
        {"printf(\"%d\", f(a, b), c[1, 2], |", "printf", 3, ""},
        {"printf(\"%d\", f(a, |", "f", 1, ""},
        {"if (open(a, |", "open", 1, ""},
        {"if (|", "", 0, ""},
        {"open(a, b); |", "", 0, ""},
        {"f(a, /* , */ b|", "f", 1, "b"},
        {"f(a, // x\n b, |", "f", 2, ""},
        {"f(a) /* open(|", "", 0, "", true},
        {"void g(void) { read(fd, |", "read", 1, ""},
        {"read(fd, ^{ x|", "", 0, "x"},
        {"op|", "", 0, "op"},
        {"f (a, 1.5e3|", "f", 1, ""},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        // The bar marks the cursor and is removed before the search, so a row's text can't use a
        // bar of its own.
        const std::size_t cursor = text.find('|');
        text.erase(cursor, 1);
        const CallSite site = findCallSite(text, cursor);
        EXPECT_EQ(site.inComment, c.comment) << c.text;
        // The innermost call comes first in the list, so f is expected in the row where printf is
        // open around it.
        EXPECT_EQ(site.calls.empty() ? std::string() : site.calls[0].name, c.call) << c.text;
        if (!site.calls.empty()) {
            EXPECT_EQ(site.calls[0].argument, c.argument) << c.text;
        }
        EXPECT_EQ(site.word, c.word) << c.text;
    }
}

TEST(IncludeInsertion, GoesIntoTheIncludeBlockNeverTwiceNeverIntoAComment) {
    // The statements come with CR LF, but the rows expect plain LF in the inserted text.
    const std::string statements = "#include <fcntl.h>\r\n#include <sys/stat.h>\r\n";
    struct Case {
        std::string text;
        std::size_t offset;
        std::string inserted;
    };
    // The offset is the start of the line after the last real include: 18 characters and a line
    // feed give 19 in the first row. A header counts as present in quotes or with a space after
    // the hash. An include inside a comment doesn't count, and a comment opened on an include line
    // is passed to its end, 38. Without a final line break the insertion brings its own.
    const Case cases[] = {
        {"#include <stdio.h>\n\nint x;\n", 19, "#include <fcntl.h>\n#include <sys/stat.h>\n"},
        {"#include <stdio.h>\n#include \"fcntl.h\"\nint x;\n", 38, "#include <sys/stat.h>\n"},
        {"#include <fcntl.h>\n# include <sys/stat.h>\n", 0, ""},
        {"/* licence\n#include <x.h>\n*/\nint x;\n", 29, "#include <fcntl.h>\n#include <sys/stat.h>\n"},
        {"// head\n#ifndef A_H\n#define A_H\nint x;\n", 32, "#include <fcntl.h>\n#include <sys/stat.h>\n"},
        {"#include <a.h> /* opens\n a comment */\nint x;\n", 38, "#include <fcntl.h>\n#include <sys/stat.h>\n"},
        {"", 0, "#include <fcntl.h>\n#include <sys/stat.h>\n"},
        {"#include <a.h>", 14, "\n#include <fcntl.h>\n#include <sys/stat.h>\n"},
        {"int x; /* never closed\n", 0, "#include <fcntl.h>\n#include <sys/stat.h>\n"},
    };
    for (const Case& c : cases) {
        const IncludeInsertion insertion = includeInsertion(c.text, statements);
        EXPECT_EQ(insertion.text, c.inserted) << c.text;
        // With nothing to insert the offset has no meaning, so it isn't compared.
        if (!c.inserted.empty()) {
            EXPECT_EQ(insertion.offset, c.offset) << c.text;
        }
    }
}

TEST(Utf8, DatabaseBytesBecomeValidText) {
    EXPECT_EQ(asUtf8("caf\xE9"), "caf\xC3\xA9");  // Latin-1
    EXPECT_EQ(asUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
    // These three bytes would encode U+D800, so the text is taken as Latin-1 and each byte becomes
    // a two-byte character.
    EXPECT_EQ(asUtf8("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xC2\x80");  // a surrogate is no UTF-8
    EXPECT_EQ(utf16Length("a\xF0\x9F\x98\x80"), 3u);
}

TEST(Json, ParsesWithoutThrowingAndRefusesDeepNesting) {
    EXPECT_FALSE(parseJson("{\"a\": [1,").has_value());
    EXPECT_FALSE(parseJson("\"\xFF\"").has_value());
    // The limit itself is accepted and one level more is refused. Brackets inside a string, as in
    // the check after these two, are text and not nesting.
    EXPECT_FALSE(parseJson(std::string(kMaxJsonDepth + 1, '[') + std::string(kMaxJsonDepth + 1, ']')).has_value());
    EXPECT_TRUE(parseJson(std::string(kMaxJsonDepth, '[') + std::string(kMaxJsonDepth, ']')).has_value());
    EXPECT_TRUE(parseJson("\"[[[[\"").has_value());
    // The id is 2 to the 64th minus 1, above the signed 64-bit range; it must read as no integer
    // instead of wrapping to -1. A member of the wrong type, or one asked of an array, gives null.
    const std::optional<Json> value = parseJson("{\"id\": 18446744073709551615, \"s\": 1}");
    ASSERT_TRUE(value.has_value());
    EXPECT_FALSE(integerMember(*value, "id").has_value());
    EXPECT_EQ(stringMember(*value, "s"), nullptr);
    EXPECT_EQ(member(Json::array(), "x"), nullptr);
}

// A database on disk that the test changes while a server answers from it.
class LiveServer : public ::testing::Test {
protected:
    // The record is written before the database is added and the server started. The initialize
    // request comes next, then a document "u" holding "open(p, ", which the tests ask about.
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("quill-lsp-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
        path_ = (folder_ / "db.adb").string();
        put("[@Key]open\n[@Includes]<fcntl.h>\n[@Arg]int@@fd\n[@Arg]const char *@path@the file\n"
            "[@Arg]int@flags@how\n[@Xor]O_RDONLY read only\n[@Or]O_CREAT create\n");
        databases_.add(path_);
        server_ = std::make_unique<LanguageServer>(databases_, [this](std::string_view out) { output_ += out; });
        send(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":{}}})");
        send(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"u","version":1,"text":"open(p, "}}})");
        // Drops the reply to initialize, so that a test's first answers() holds its own replies
        // alone.
        output_.clear();
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    // Writes through an IndexFile of its own, so the server's database sees the change on disk as
    // if another program had made it. The record must begin with "[@Key]", which is 6 characters:
    // in "[@Key]open" the line break is at 10, and 10 - 6 gives the 4 characters of the key.
    void put(const std::string& record) {
        IndexFile writer;
        ASSERT_TRUE(writer.open(path_));
        IndexFile::Update change = writer.update();
        ASSERT_EQ(change.status(), IndexFile::OpenStatus::Ok);
        const std::string key = record.substr(6, record.find('\n') - 6);
        ASSERT_EQ(writer.put(key, record), IndexFile::PutStatus::Ok);
        ASSERT_TRUE(change.commit());
    }
    void send(const std::string& body) { server_->receive(framed(body)); }
    // The answers given since the last call, bodies only.
    std::vector<Json> answers() {
        std::vector<Json> out;
        MessageReader reader;
        reader.feed(output_);
        output_.clear();
        std::string body;
        while (reader.next(body) == MessageReader::Event::Message) out.push_back(*parseJson(body));
        return out;
    }

    std::filesystem::path folder_;
    std::string path_;
    DatabaseSet databases_;
    // Declared after databases_, so it is destroyed before the databases it answers from.
    std::unique_ptr<LanguageServer> server_;
    std::string output_;
};

TEST_F(LiveServer, ARecordChangedOnDiskIsSeenAtTheNextRequest) {
    const std::string ask =
        R"({"jsonrpc":"2.0","id":1,"method":"textDocument/completion","params":{"textDocument":{"uri":"u"},"position":{"line":0,"character":8}}})";
    send(ask);
    std::vector<Json> got = answers();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["result"]["items"][0]["label"], "O_RDONLY");
    // The count so far depends on the setup, so the checks below compare differences: one more
    // open after the change, none after a repeated request.
    const int opensBefore = databases_.at(0).opens();
    // The function window saves open with another value while the server runs.
    put("[@Key]open\n[@Arg]int@@fd\n[@Arg]const char *@path@the file\n[@Arg]int@flags@how\n[@Xor]O_WRONLY write only\n");
    send(ask);
    got = answers();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]["result"]["items"][0]["label"], "O_WRONLY");
    EXPECT_EQ(databases_.at(0).opens(), opensBefore + 1);
    // Unchanged: not opened again.
    send(ask);
    answers();
    EXPECT_EQ(databases_.at(0).opens(), opensBefore + 1);
}

TEST_F(LiveServer, AMemberIsShownWithItsClassAndInsertedAsItsName) {
    put("[@Key]CWnd::Create\n[@Arg]BOOL@@nonzero\n");
    // A change without a range replaces the whole text, so the cursor at character 5 stands right
    // after "Cre".
    send(R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"u","version":2},"contentChanges":[{"text":"w.Cre"}]}})");
    send(R"({"jsonrpc":"2.0","id":1,"method":"textDocument/completion","params":{"textDocument":{"uri":"u"},"position":{"line":0,"character":5}}})");
    std::vector<Json> got = answers();
    ASSERT_EQ(got.size(), 1u);
    const Json& item = got[0]["result"]["items"][0];
    EXPECT_EQ(item["label"], "CWnd::Create");
    // The class is in the label only; inserting it too would give "w.CWnd::Create". The filter
    // text also leaves it out, so that the typed "Cre" matches from the start.
    EXPECT_EQ(item["textEdit"]["newText"], "Create");
    EXPECT_EQ(item["filterText"], "Create");
}

TEST_F(LiveServer, ADatabaseThatVanishesAndComesBackIsFollowed) {
    const std::string ask =
        R"({"jsonrpc":"2.0","id":2,"method":"textDocument/hover","params":{"textDocument":{"uri":"u"},"position":{"line":0,"character":1}}})";
    // While the file is away the hover must succeed with a null result, not an error. Moving it
    // back must be enough for the next request, with no restart.
    std::filesystem::rename(path_, path_ + ".away");
    send(ask);
    std::vector<Json> got = answers();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0]["result"].is_null());
    std::filesystem::rename(path_ + ".away", path_);
    send(ask);
    got = answers();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0]["result"].is_object());
}

TEST_F(LiveServer, NotificationsAreNeverAnsweredAndRequestsAlways) {
    // None of these has both a method and an id, so none may be answered, however broken its
    // params are. The last one is a response, with an id but no method.
    const char* bodies[] = {
        R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"u"},"contentChanges":[{"range":{"start":{"line":-5,"character":"x"}},"text":"a"}]}})",
        R"({"jsonrpc":"2.0","method":"textDocument/didChange","params":{"textDocument":{"uri":"u"},"contentChanges":[{"range":{"start":{"line":0,"character":99999999999999}, "end":{"line":0,"character":0}},"text":"a"}]}})",
        R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":[]})",
        R"({"jsonrpc":"2.0","method":"$/setTrace","params":{"value":"off"}})",
        R"({"jsonrpc":"2.0","method":"$/cancelRequest","params":{"id":77}})",
        R"({"jsonrpc":"2.0","result":null,"id":5})",
    };
    for (const char* body : bodies) send(body);
    EXPECT_TRUE(answers().empty());
    struct Case {
        const char* body;
        int code;
    };
    // A request that can't be served still gets one error. The second initialize is invalid
    // because SetUp already sent one. The last body is cut short inside a correct frame, so it
    // fails as JSON and not as framing.
    const Case cases[] = {
        {R"([1,2])", LanguageServer::kInvalidRequest},
        {R"({"jsonrpc":"2.0","id":{"x":1},"method":"shutdown"})", LanguageServer::kInvalidRequest},
        {R"({"jsonrpc":"2.0","id":3,"method":7})", LanguageServer::kInvalidRequest},
        {R"({"jsonrpc":"2.0","id":4,"method":"initialize"})", LanguageServer::kInvalidRequest},
        {R"({"jsonrpc":"2.0","id":5,"method":"textDocument/definition","params":{}})", LanguageServer::kMethodNotFound},
        {R"({"jsonrpc":"2.0","id":6,"method":"textDocument/hover","params":{"textDocument":{"uri":"u"},"position":{"line":-1,"character":0}}})",
         LanguageServer::kInvalidParams},
        {R"({"jsonrpc":"2.0","id":7,"method":"textDocument/hover","params":"x"})", LanguageServer::kInvalidParams},
        {"{\"jsonrpc\":\"2.0\",\"id\":8,", LanguageServer::kParseError},
    };
    // All cases go to the same server, so each answer also shows that the bad request before it
    // did not stop the server.
    for (const Case& c : cases) {
        send(c.body);
        std::vector<Json> got = answers();
        ASSERT_EQ(got.size(), 1u) << c.body;
        EXPECT_EQ(got[0]["error"]["code"], c.code) << c.body;
    }
}

}  // namespace
