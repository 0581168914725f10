// quill-lsp against a hostile client. The first byte picks how the rest is
// read:
//   0  raw bytes of the protocol stream, fed to the server in pieces whose
//      size the second byte sets;
//   1  one JSON body a line, each framed here, so the fuzzer works on the
//      messages without keeping their lengths right;
//   2  a script of document changes (ranges and texts) applied to a
//      document, with the cursor questions asked after each.
// The server answers from a small database with offered values. Besides
// not crashing, every answer must be framed and parse as JSON, and a
// position of a document must map to an offset inside it.
#include "call_site.h"
#include "database_set.h"
#include "include_block.h"
#include "json_access.h"
#include "language_server.h"
#include "message_reader.h"
#include "text_document.h"

#include "core/index_file.h"

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

namespace {

const std::string& databasePath() {
    static const std::string path = [] {
        std::string pattern = "/tmp/fuzz_lsp-XXXXXX";
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) std::abort();
        ::close(fd);
        ::unlink(pattern.c_str());
        pattern += ".adb";
        IndexFile index;
        if (!index.open(pattern)) std::abort();
        const std::pair<const char*, const char*> records[] = {
            {"open", "[@Key]open\n[@Includes]<fcntl.h> <sys/stat.h>\n[@Failtest]-1 ==\n[@Arg]int@@fd\n"
                     "[@Arg]const char *@path@the file\n[@Arg]int@flags@how\n[@Xor]O_RDONLY read only\n"
                     "[@Or]O_CREAT create\n"},
            {"printf", "[@Key]printf\n[@Includes]<stdio.h>\n[@Arg]int@@n\n[@Arg]const char *@format@f\n[@Arg]...@@\n"},
            {"caf\xE9", "[@Key]caf\xE9\n[@Arg]\xFF@\xFE@\xFD\n"},
        };
        for (const auto& [key, text] : records)
            if (index.put(key, text) != IndexFile::PutStatus::Ok) std::abort();
        index.close();
        return pattern;
    }();
    return path;
}

void checkAnswers(const std::string& output) {
    MessageReader reader;
    reader.feed(output);
    std::string body;
    for (;;) {
        const MessageReader::Event event = reader.next(body);
        if (event == MessageReader::Event::None) break;
        if (event != MessageReader::Event::Message || !parseJson(body)) std::abort();
    }
    if (reader.buffered() != 0) std::abort();
}

void serve(std::string_view bytes, std::size_t piece, bool frameLines) {
    DatabaseSet databases;
    databases.add(databasePath());
    std::string output;
    LanguageServer server(databases, [&output](std::string_view out) { output += out; });
    std::string stream;
    if (frameLines) {
        // The session opens as a client's would, so the requests reach their work.
        auto frame = [&stream](std::string_view body) {
            stream += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
            stream += body;
        };
        frame(R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"capabilities":{"textDocument":{"completion":{"completionItem":{"snippetSupport":true}}}}}})");
        frame(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"u","version":1,"text":"#include <stdio.h>\nint main(void) { open(p, O_R"}}})");
        while (!bytes.empty()) {
            const std::size_t end = bytes.find('\n');
            frame(bytes.substr(0, end));
            bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        }
        bytes = stream;
    }
    for (std::size_t at = 0; at < bytes.size() && !server.exited(); at += piece) server.receive(bytes.substr(at, piece));
    checkAnswers(output);
}

std::int64_t number(std::string_view& script) {
    if (script.empty()) return 0;
    const auto b = static_cast<unsigned char>(script.front());
    script.remove_prefix(1);
    // Mostly small, sometimes huge or negative.
    if (b == 0xFF) return INT64_MAX;
    if (b == 0xFE) return -1;
    return b & 0x3F;
}

void editScript(std::string_view script) {
    TextDocument document("#include <stdio.h>\nint main(void) {\n    printf(\"%d\", open(p, \n}\n", 1);
    while (!script.empty()) {
        const std::int64_t sl = number(script), sc = number(script), el = number(script), ec = number(script);
        const std::size_t length = static_cast<std::size_t>(number(script));
        const std::string_view text = script.substr(0, length);
        script.remove_prefix(text.size());
        if (sl == 0x3F) document.setText(text);
        else document.replace({sl, sc}, {el, ec}, text);
        const std::string& now = document.text();
        const std::size_t offset = document.offsetOf({sl, sc});
        if (offset > now.size()) std::abort();
        const TextDocument::Position back = document.positionOf(offset);
        if (document.offsetOf(back) != offset) std::abort();
        const CallSite site = findCallSite(now, offset);
        if (site.wordStart > offset || (!site.word.empty() && site.wordStart + site.word.size() != offset)) std::abort();
        const IncludeInsertion insertion = includeInsertion(now, "#include <fcntl.h>\r\n#include \"x.h\"\n#include\n");
        if (insertion.offset > now.size()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::string_view input(reinterpret_cast<const char*>(data) + 2, size - 2);
    const std::size_t piece = 1 + data[1] % 64;
    switch (data[0] % 3) {
    case 0: serve(input, piece, false); break;
    case 1: serve(input, input.size() + 1, true); break;
    default: editScript(input); break;
    }
    return 0;
}
