// The language server: the protocol's messages in, answers out, over the
// databases of a DatabaseSet.
//
//   DatabaseSet databases;
//   databases.add("/home/me/libc.adb");
//   LanguageServer server(databases, [](std::string_view framed) { write(1, ...); });
//   server.receive(bytesReadFromStdin);   // as often as bytes come
//   if (server.exited()) return server.exitStatus();
//
// Requests are answered in the order they come; a request cancelled by a
// "$/cancelRequest" read in the same batch is not worked on and is answered
// with the protocol's RequestCancelled error, as every request must be
// answered. Notifications are never answered.
#pragma once

#include "database_set.h"
#include "include_block.h"
#include "json_access.h"
#include "message_reader.h"
#include "text_document.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class LanguageServer {
public:
    using Output = std::function<void(std::string_view)>;

    // The protocol's error codes.
    static constexpr int kParseError = -32700;
    static constexpr int kInvalidRequest = -32600;
    static constexpr int kMethodNotFound = -32601;
    static constexpr int kInvalidParams = -32602;
    static constexpr int kServerNotInitialized = -32002;
    static constexpr int kRequestCancelled = -32800;

    // Completion lists are cut here (and told incomplete).
    static constexpr std::size_t kCompletionLimit = 100;
    // Documents open at once; more are refused (told on the log).
    static constexpr std::size_t kMaxDocuments = 4096;
    // The bytes one change notification may move; a document whose changes
    // pass it (thousands of edits of a huge text) is no longer followed.
    static constexpr std::uint64_t kChangeWork = std::uint64_t{TextDocument::kMaxText} * 128;

    // `send` gets each framed message; `log` lines for standard error.
    LanguageServer(DatabaseSet& databases, Output send, Output log = {});

    void receive(std::string_view bytes);

    bool exited() const { return exited_; }
    // 0 after shutdown and exit, 1 after an exit without shutdown.
    int exitStatus() const { return shutdown_ ? 0 : 1; }

private:
    struct Capabilities {
        bool snippets = false;
        bool markdownHover = false;
        bool markdownSignature = false;
        bool markdownCompletion = false;
    };

    void dispatch(const Json& message);
    std::optional<Json> request(const std::string& method, const Json& params, int& error, std::string& why);
    void notification(const std::string& method, const Json& params);

    Json initialize(const Json& params);
    Json completion(TextDocument& document, std::size_t offset);
    Json signatureHelp(TextDocument& document, std::size_t offset);
    Json hover(TextDocument& document, std::size_t offset);
    Json codeActions(const std::string& uri, TextDocument& document, std::size_t offset);

    // The document and cursor offset a positional request names; null with
    // the error set when the parameters are no such thing.
    TextDocument* documentAt(const Json& params, std::size_t& offset, int& error, std::string& why);
    void open(const Json& params);
    void change(const Json& params);

    Json range(const TextDocument& document, std::size_t from, std::size_t to) const;
    // The edits that add the record's missing includes to the document; an empty array when none is missing.
    Json includeEdits(const TextDocument& document, const IncludeBlock& block, const FunctionDescription& record) const;
    Json markup(bool markdown, std::string text) const;

    void reply(const Json& id, Json result);
    void replyError(const Json& id, int code, const std::string& message);
    void send(const Json& message);
    void log(const std::string& line);

    DatabaseSet& databases_;
    Output send_;
    Output log_;
    MessageReader reader_;
    std::map<std::string, TextDocument> documents_;
    std::set<std::string> cancelled_;  // ids (as JSON text) of the batch being worked on
    Capabilities client_;
    bool initialized_ = false;
    bool shutdown_ = false;
    bool exited_ = false;
};
