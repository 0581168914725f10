/*
 * Speaks the Language Server Protocol over a byte stream: receive() cuts the bytes into messages,
 * dispatch() routes each one, and send() frames the answers for the output callback. A message
 * with an id goes to request(), which insists on initialize first and refuses work after shutdown;
 * one without goes to notification(), which keeps documents_ in step with the client. The position
 * requests look up their text in documents_, find the name or call around an offset, and build
 * their answer from databases_. Inside, places are offsets into the stored text; range() turns
 * them back into protocol positions.
 */
#include "language_server.h"

#include "call_site.h"
#include "core/include_statements.h"
#include "core/program_options.h"
#include "core/string_helpers.h"
#include "include_block.h"
#include "record_text.h"
#include "utf_text.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// CompletionItemKind, InsertTextFormat, TextDocumentSyncKind, MarkupKind.
constexpr int kKindFunction = 3;
constexpr int kKindEnumMember = 20;
constexpr int kFormatPlain = 1;
constexpr int kFormatSnippet = 2;
constexpr int kSyncIncremental = 2;

// A missing path or a value of another type counts as no markdown. The client's order of
// preference is not weighed: markdown anywhere in the list is enough.
bool listsMarkdown(const Json& params, std::initializer_list<const char*> path) {
    const Json* formats = memberPath(params, path);
    if (!formats || !formats->is_array()) return false;
    for (const Json& format : *formats)
        if (format.is_string() && format.get_ref<const std::string&>() == "markdown") return true;
    return false;
}

// A snippet's own characters stand for themselves.
std::string snippetEscaped(std::string_view text) {
    // "a$b}" becomes "a\$b\}"; unescaped, the dollar could begin a placeholder and the brace could
    // end one early.
    std::string out;
    for (char c : text) {
        if (c == '$' || c == '}' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// Clients compare these keys as strings, so the index is padded: sortKey('1', 12) is "100012", and
// 2 sorts before 10. The order holds up to index 99999. Group '0', the argument values, comes
// before group '1', the function names.
std::string sortKey(char group, std::size_t index) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%c%05zu", group, index);
    return buffer;
}

}  // namespace

LanguageServer::LanguageServer(DatabaseSet& databases, Output send, Output log)
    : databases_(databases), send_(std::move(send)), log_(std::move(log)) {}

void LanguageServer::log(const std::string& line) {
    if (log_) log_("quill-lsp: " + line + "\n");
}

void LanguageServer::send(const Json& message) {
    const std::string body = writeJson(message);
    // The length counts the bytes of the serialized body, not its characters, so it can only be
    // taken after writeJson().
    std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    framed += body;
    if (send_) send_(framed);
}

// A null result is still written as a "result" member, which is how the client sees that the
// request succeeded with nothing to show.
void LanguageServer::reply(const Json& id, Json result) {
    Json message = {{"jsonrpc", "2.0"}, {"id", id}};
    message["result"] = std::move(result);
    send(message);
}

// The id is null when the message was unreadable or its own id could not be used.
void LanguageServer::replyError(const Json& id, int code, const std::string& text) {
    Json message = {{"jsonrpc", "2.0"}, {"id", id}};
    message["error"] = {{"code", code}, {"message", text}};
    send(message);
}

// Works in two passes: first it takes every complete message out of the reader, then it dispatches
// them in order. A cancellation can therefore stop a request that came earlier in the same bytes:
// request 7 followed by a cancel of 7 is answered with kRequestCancelled. One that arrives in a
// later call finds its request already answered.
void LanguageServer::receive(std::string_view bytes) {
    reader_.feed(bytes);
    std::vector<Json> batch;
    std::string body;
    for (;;) {
        const MessageReader::Event event = reader_.next(body);
        if (event == MessageReader::Event::None) break;
        if (event == MessageReader::Event::BadHeader) {
            log("a message header without a usable Content-Length was dropped");
            continue;
        }
        if (event == MessageReader::Event::TooLarge) {
            log("a message over " + std::to_string(MessageReader::kMaxBody) + " bytes was skipped");
            continue;
        }
        std::optional<Json> message = parseJson(body);
        if (!message) {
            replyError(nullptr, kParseError, "the message is no JSON (or nests too deep)");
            continue;
        }
        // Cancellations first, so the requests they name are not worked on.
        const std::string* method = stringMember(*message, "method");
        if (method && *method == "$/cancelRequest" && !member(*message, "id")) {
            if (const Json* params = member(*message, "params"))
                if (const Json* id = member(*params, "id"); id && (id->is_string() || id->is_number_integer()))
                    cancelled_.insert(writeJson(*id));
            continue;
        }
        batch.push_back(std::move(*message));
    }
    for (const Json& message : batch) {
        // Once exit was seen, the rest of the batch is dropped unanswered, and later calls
        // dispatch nothing either.
        if (exited_) break;
        dispatch(message);
    }
    // Cancellations hold for one batch only, so an id the client uses again later is not refused
    // and the set does not grow.
    cancelled_.clear();
}

// Sorts a message by its members: without a method it is a response or an error, without an id a
// notification, otherwise a request that gets exactly one answer. The ids in cancelled_ are stored
// in serialized form, so the number 1 and the string "1" stay apart.
void LanguageServer::dispatch(const Json& message) {
    if (!message.is_object()) {
        replyError(nullptr, kInvalidRequest, "a message must be a JSON object");
        return;
    }
    const Json* id = member(message, "id");
    const std::string* method = stringMember(message, "method");
    const bool validId = id && (id->is_string() || id->is_number_integer() || id->is_number_unsigned());
    if (!method) {
        // A response to us (we send no requests) or junk.
        if (!member(message, "result") && !member(message, "error"))
            replyError(validId ? *id : Json(nullptr), kInvalidRequest, "a request needs a method");
        return;
    }
    // Shared and empty, so the handlers can take params by reference and their checked accessors
    // simply find nothing.
    static const Json kNoParams = Json::object();
    const Json* paramsIn = member(message, "params");
    const Json& params = paramsIn ? *paramsIn : kNoParams;
    if (!id) {
        notification(*method, params);
        return;
    }
    // An id that is present but null, fractional or structured does not make the message a
    // notification. It is refused, and with a null id, since its own is not one to echo.
    if (!validId) {
        replyError(nullptr, kInvalidRequest, "a request id must be a number or a string");
        return;
    }
    // Tested before request() runs, so a cancelled request changes no state: a cancelled
    // initialize, for example, leaves the server uninitialized.
    if (cancelled_.contains(writeJson(*id))) {
        replyError(*id, kRequestCancelled, "cancelled");
        return;
    }
    int error = 0;
    std::string why;
    // No value means that error and why were filled in; a JSON null is a proper result and goes
    // out through reply().
    std::optional<Json> result = request(*method, params, error, why);
    if (result) reply(*id, std::move(*result));
    else replyError(*id, error, why);
}

// The order of the tests is the life cycle: initialize once, then work, then shutdown, after which
// each request is refused, a second shutdown included. Either a result is returned or error and
// why are set, with one exception inside: documentAt() may return null with error still 0.
std::optional<Json> LanguageServer::request(const std::string& method, const Json& params, int& error,
                                            std::string& why) {
    if (method == "initialize") {
        if (initialized_) {
            error = kInvalidRequest, why = "initialize was already asked";
            return std::nullopt;
        }
        initialized_ = true;
        return initialize(params);
    }
    if (!initialized_) {
        error = kServerNotInitialized, why = "initialize comes first";
        return std::nullopt;
    }
    if (shutdown_) {
        error = kInvalidRequest, why = "the server is shutting down";
        return std::nullopt;
    }
    if (method == "shutdown") {
        shutdown_ = true;
        return Json(nullptr);
    }
    const bool positional = method == "textDocument/completion" || method == "textDocument/signatureHelp" ||
                            method == "textDocument/hover" || method == "textDocument/codeAction";
    if (!positional) {
        // The name comes from the client, so its echo is capped at 200 bytes. Should the cut split
        // a character, writeJson() replaces the broken part.
        error = kMethodNotFound, why = "no method " + method.substr(0, 200);
        return std::nullopt;
    }
    std::size_t offset = 0;
    TextDocument* document = documentAt(params, offset, error, why);
    if (!document) {
        // A null document has two meanings. With an error set, the parameters were unusable; with
        // error 0, the document is not followed, which is answered with the method's empty result:
        // an empty list for code actions, null for the others.
        if (error != 0) return std::nullopt;
        return method == "textDocument/codeAction" ? Json::array() : Json(nullptr);
    }
    // All lookups of one request fall between begin() and end(). The handlers return Json that
    // owns its strings, so nothing they found is needed after end().
    databases_.begin();
    Json result;
    if (method == "textDocument/completion") result = completion(*document, offset);
    else if (method == "textDocument/signatureHelp") result = signatureHelp(*document, offset);
    else if (method == "textDocument/hover") result = hover(*document, offset);
    else result = codeActions(*stringMember(*member(params, "textDocument"), "uri"), *document, offset);
    databases_.end();
    return result;
}

// A notification is never answered, so unusable parameters are passed over in silence.
void LanguageServer::notification(const std::string& method, const Json& params) {
    // Handled before the state check below, so that exit works even without initialize or after
    // shutdown.
    if (method == "exit") {
        exited_ = true;
        return;
    }
    if (!initialized_ || shutdown_) return;
    if (method == "textDocument/didOpen") open(params);
    else if (method == "textDocument/didChange") change(params);
    else if (method == "textDocument/didClose") {
        if (const Json* document = member(params, "textDocument"))
            if (const std::string* uri = stringMember(*document, "uri")) documents_.erase(*uri);
    }
}

// Records what the client can display before the first completion or hover is served. A capability
// that is missing or has the wrong type reads as false, so a client that states nothing gets plain
// text and no snippets.
Json LanguageServer::initialize(const Json& params) {
    client_.snippets = boolMember(params, {"capabilities", "textDocument", "completion", "completionItem", "snippetSupport"});
    client_.markdownHover = listsMarkdown(params, {"capabilities", "textDocument", "hover", "contentFormat"});
    client_.markdownSignature = listsMarkdown(
        params, {"capabilities", "textDocument", "signatureHelp", "signatureInformation", "documentationFormat"});
    client_.markdownCompletion = listsMarkdown(
        params, {"capabilities", "textDocument", "completion", "completionItem", "documentationFormat"});
    // "(" and "," trigger completion because each one starts an argument, where completion() can
    // offer that parameter's values. The single retrigger character is wrapped in Json::array,
    // since a one-element brace list may be taken for the bare string.
    Json capabilities = {
        {"positionEncoding", "utf-16"},
        {"textDocumentSync", {{"openClose", true}, {"change", kSyncIncremental}}},
        {"completionProvider", {{"triggerCharacters", {"(", ","}}, {"resolveProvider", false}}},
        {"signatureHelpProvider", {{"triggerCharacters", {"(", ","}}, {"retriggerCharacters", Json::array({")"})}}},
        {"hoverProvider", true},
        {"codeActionProvider", true},
    };
    return {{"capabilities", capabilities},
            {"serverInfo", {{"name", "quill-lsp"}, {"version", std::string(quillVersion())}}}};
}

// Finds the open document and the offset that a request speaks of. A returned document also proves
// that params holds a textDocument with a string uri; the code action branch of request() relies
// on that when it dereferences both without a check.
TextDocument* LanguageServer::documentAt(const Json& params, std::size_t& offset, int& error, std::string& why) {
    const Json* textDocument = member(params, "textDocument");
    const std::string* uri = textDocument ? stringMember(*textDocument, "uri") : nullptr;
    // A code action names a range; its start is the place asked about.
    const Json* position = member(params, "position");
    if (!position) position = memberPath(params, {"range", "start"});
    const std::optional<std::int64_t> line = position ? integerMember(*position, "line") : std::nullopt;
    const std::optional<std::int64_t> character = position ? integerMember(*position, "character") : std::nullopt;
    // Negative numbers are refused here, before they reach offsetOf().
    if (!uri || !line || !character || *line < 0 || *character < 0) {
        error = kInvalidParams, why = "a text document and a position are needed";
        return nullptr;
    }
    auto it = documents_.find(*uri);
    if (it == documents_.end()) return nullptr;  // not open: nothing to say
    offset = it->second.offsetOf({*line, *character});
    return &it->second;
}

// A document refused here is missing from documents_, so later changes to it are ignored and
// requests about it get the empty result.
void LanguageServer::open(const Json& params) {
    const Json* textDocument = member(params, "textDocument");
    if (!textDocument) return;
    const std::string* uri = stringMember(*textDocument, "uri");
    const std::string* text = stringMember(*textDocument, "text");
    if (!uri || !text) return;
    // At the limit a known uri may still be opened again, since that replaces an entry and adds
    // none.
    if (documents_.size() >= kMaxDocuments && !documents_.contains(*uri)) {
        log("more than " + std::to_string(kMaxDocuments) + " documents open; " + uri->substr(0, 200) + " is not followed");
        return;
    }
    if (text->size() > TextDocument::kMaxText) {
        log(uri->substr(0, 200) + " is too large to follow");
        return;
    }
    // Opening again replaces the old text, which may be out of date. Without a version the
    // document starts at 0.
    documents_.insert_or_assign(*uri, TextDocument(*text, integerMember(*textDocument, "version").value_or(0)));
}

// The changes are applied one after another, and the positions of each refer to the text that the
// ones before it left behind, so their order must be kept.
void LanguageServer::change(const Json& params) {
    const Json* textDocument = member(params, "textDocument");
    const std::string* uri = textDocument ? stringMember(*textDocument, "uri") : nullptr;
    const Json* changes = member(params, "contentChanges");
    if (!uri || !changes || !changes->is_array()) return;
    auto it = documents_.find(*uri);
    if (it == documents_.end()) return;
    TextDocument& document = it->second;
    // Bounds the cost of one notification. Each change is charged the size of the document plus
    // its new text, because a small edit may still move or scan the whole text: fifty one-letter
    // edits to a text of 1,000,000 bytes count as about 50,000,000.
    std::uint64_t work = 0;
    for (const Json& one : *changes) {
        const std::string* text = stringMember(one, "text");
        if (!text) continue;
        work += document.text().size() + text->size();
        if (work > kChangeWork) {
            log(uri->substr(0, 200) + ": too many changes at once; the document is no longer followed until opened again");
            // Stopping halfway would leave a text that differs from the client's and make later
            // positions wrong, so the document is given up. The reference to it is dead after
            // this, hence the immediate return.
            documents_.erase(it);
            return;
        }
        const Json* start = memberPath(one, {"range", "start"});
        const Json* end = memberPath(one, {"range", "end"});
        bool applied;
        // A change without a range carries the whole new text.
        if (!member(one, "range")) {
            applied = document.setText(*text);
        } else {
            const auto sl = start ? integerMember(*start, "line") : std::nullopt;
            const auto sc = start ? integerMember(*start, "character") : std::nullopt;
            const auto el = end ? integerMember(*end, "line") : std::nullopt;
            const auto ec = end ? integerMember(*end, "character") : std::nullopt;
            if (!sl || !sc || !el || !ec) continue;
            applied = document.replace({*sl, *sc}, {*el, *ec}, *text);
        }
        if (!applied) log(uri->substr(0, 200) + ": a change would make the document too large; it was left out");
    }
    // Set after the changes, so the version belongs to the text they produced; a notification
    // without one keeps the old number.
    if (auto version = integerMember(*textDocument, "version")) document.setVersion(*version);
}

// Equal offsets give an empty range, which as an edit means a pure insertion; includeEdits() uses
// it that way.
Json LanguageServer::range(const TextDocument& document, std::size_t from, std::size_t to) const {
    const TextDocument::Position a = document.positionOf(from), b = document.positionOf(to);
    return {{"start", {{"line", a.line}, {"character", a.character}}}, {"end", {{"line", b.line}, {"character", b.character}}}};
}

// The flag must match how the text was written: hover() passes the same preference to hoverText(),
// while completion() and signatureHelp() send plain text and pass false.
Json LanguageServer::markup(bool markdown, std::string text) const {
    return {{"kind", markdown ? "markdown" : "plaintext"}, {"value", std::move(text)}};
}

// Gives at most one edit, holding all missing include lines together. The array is empty when the
// record yields no statements or the document already has every header, and callers test for that.
// The block must have been built from the document's present text, or its offset would point
// elsewhere.
Json LanguageServer::includeEdits(const TextDocument& document, const IncludeBlock& block,
                                  const FunctionDescription& record) const {
    Json edits = Json::array();
    const std::optional<std::string> statements = includeStatements(record);
    if (!statements) return edits;
    IncludeInsertion insertion = block.insertion(asUtf8(*statements));
    if (insertion.text.empty()) return edits;
    edits.push_back({{"range", range(document, insertion.offset, insertion.offset)}, {"newText", insertion.text}});
    return edits;
}

// Builds one list from two sources: first the values accepted by the parameter at the cursor, then
// function names matching the typed word. The sort keys keep the two groups in that order.
Json LanguageServer::completion(TextDocument& document, std::size_t offset) {
    const std::string& text = document.text();
    const CallSite site = findCallSite(text, offset);
    Json items = Json::array();
    if (site.inComment || site.inLiteral) return {{"isIncomplete", false}, {"items", items}};
    // Runs from the start of the word to the cursor, so accepting an item replaces the letters
    // typed so far and leaves what follows the cursor alone.
    const Json replaced = range(document, site.wordStart, offset);

    // At an argument of a known function, the values that parameter takes come first.
    for (const CallFrame& frame : site.calls) {
        DatabaseSet::Found found = databases_.describe(frame.name);
        // A call the databases do not know is passed over in favour of the next frame. The first
        // known one settles the matter, even if it has no values to offer.
        if (!found.record) continue;
        // Entry 0 of a record describes the return value and frame.argument counts from 0, so with
        // the cursor in the second argument, frame.argument is 1 and the entry is 2. An argument
        // beyond those described gives null.
        const ArgumentEntry* argument = found.record->argument(frame.argument + 1);
        if (argument) {
            std::size_t index = 0;
            for (const Alternative& alternative : argument->alternatives()) {
                if (!StartsWithNoCase(site.word, alternative.value)) continue;
                const std::string value = asUtf8(alternative.value);
                Json item = {{"label", value},
                             {"kind", kKindEnumMember},
                             {"detail", parameterText(*argument)},
                             {"sortText", sortKey('0', index++)},
                             {"filterText", value},
                             {"textEdit", {{"range", replaced}, {"newText", value}}},
                             {"insertTextFormat", kFormatPlain}};
                const std::string description = shownText(alternative.description);
                if (!description.empty()) item["documentation"] = markup(false, description);
                items.push_back(std::move(item));
            }
        }
        break;
    }

    // Offered values that match leave no room for names found by their letters alone.
    std::vector<DatabaseSet::Candidate> names = databases_.complete(site.word, kCompletionLimit, items.empty());
    // Built once and shared by all candidates, so the document is not split into lines again for
    // each name.
    const IncludeBlock block(text);
    // With "(" already after the cursor only the name is inserted; a snippet would add a second
    // pair of parentheses.
    const bool parenthesisFollows = offset < text.size() && text[offset] == '(';
    std::size_t index = 0;
    for (const DatabaseSet::Candidate& candidate : names) {
        DatabaseSet::Found found = databases_.describe(candidate.key);
        if (!found.record) continue;
        const FunctionDescription& record = *found.record;
        // A member is shown with its class and inserted as its own name.
        const std::string label = asUtf8(record.qualifiedName());
        const std::string name = asUtf8(record.name());
        std::string newText = name;
        int format = kFormatPlain;
        if (client_.snippets && !parenthesisFollows) {
            newText = snippetEscaped(name) + "(";
            // Starts at 1 to leave out the return value. A function f with the parameters dst and
            // n becomes "f(${1:dst}, ${2:n})$0": the client steps through the two placeholders and
            // ends behind the parenthesis. One without parameters becomes "f()$0".
            for (int i = 1; i < record.argumentCount(); ++i) {
                if (i > 1) newText += ", ";
                const ArgumentEntry& argument = *record.argument(i);
                // An unnamed parameter shows its type, so that its placeholder is not empty.
                const std::string shown = asUtf8(argument.name().empty() ? argument.type() : argument.name());
                newText += "${" + std::to_string(i) + ":" + snippetEscaped(shown) + "}";
            }
            newText += ")$0";
            format = kFormatSnippet;
        }
        // Null when the record does not describe a return value, so each use below checks it.
        const ArgumentEntry* result = record.argument(0);
        const SignatureText signature = signatureOf(record);
        Json item = {{"label", label},
                     {"kind", kKindFunction},
                     {"detail", signature.label},
                     // Shown beside the name by clients that take them: the parameters, the return type.
                     {"labelDetails",
                      {{"detail", signature.label.substr(signature.parametersAt)},
                       {"description", result ? asUtf8(result->type()) : std::string()}}},
                     {"sortText", sortKey('1', index++)},
                     // A name found by its letters is kept by clients that filter by the typed word.
                     {"filterText", candidate.fuzzy ? asUtf8(site.word) : name},
                     {"textEdit", {{"range", replaced}, {"newText", newText}}},
                     {"insertTextFormat", format}};
        std::string documentation = shownText(record.function());
        if (result && !shownText(result->description()).empty())
            documentation += (documentation.empty() ? "" : "\n\n") + std::string("Returns: ") + shownText(result->description());
        if (!documentation.empty()) item["documentation"] = markup(false, documentation);
        // Travels with the item, so accepting the name also adds the include lines it needs. They
        // go in at the include block, apart from the word being replaced.
        Json edits = includeEdits(document, block, record);
        if (!edits.empty()) item["additionalTextEdits"] = std::move(edits);
        items.push_back(std::move(item));
    }
    // A full list of names may have been cut short, so the client is told to ask again as the word
    // grows instead of filtering this one. Only names count towards the limit, not the argument
    // values.
    return {{"isIncomplete", names.size() >= kCompletionLimit}, {"items", std::move(items)}};
}

// Shows the signature of the first enclosing call that the databases know; calls without a record
// are skipped, as in completion().
Json LanguageServer::signatureHelp(TextDocument& document, std::size_t offset) {
    const CallSite site = findCallSite(document.text(), offset);
    // Only comments end the search. Inside a literal help goes on, since a string is often the
    // very argument being typed.
    if (site.inComment) return nullptr;
    for (const CallFrame& frame : site.calls) {
        DatabaseSet::Found found = databases_.describe(frame.name);
        if (!found.record) continue;
        const FunctionDescription& record = *found.record;
        const SignatureText signature = signatureOf(record);
        Json parameters = Json::array();
        for (std::size_t i = 0; i < signature.parameters.size(); ++i) {
            // The label is a pair of offsets into the signature's label instead of a copy of the
            // text, so two parameters that read alike are still highlighted separately.
            Json parameter = {{"label", {signature.parameters[i].first, signature.parameters[i].second}}};
            // Depends on parameter i of the signature being entry i + 1 of the record; the entry
            // is dereferenced without a check, so signatureOf() must keep the two in step.
            const std::string description = shownText(record.argument(static_cast<int>(i) + 1)->description());
            if (!description.empty()) parameter["documentation"] = markup(false, description);
            parameters.push_back(std::move(parameter));
        }
        // With the two parameters "format" and "...", the fourth argument has index 3 and is
        // brought back to 1. Without a "..." an index past the end is sent as it is.
        int active = frame.argument;
        // The arguments a "..." takes are all that one parameter.
        if (signature.variadic && active >= static_cast<int>(signature.parameters.size()))
            active = static_cast<int>(signature.parameters.size()) - 1;
        std::string documentation = shownText(record.function());
        const ArgumentEntry* result = record.argument(0);
        if (result && !shownText(result->description()).empty())
            documentation += (documentation.empty() ? "" : "\n\n") + std::string("Returns: ") + shownText(result->description());
        Json information = {{"label", signature.label}, {"parameters", std::move(parameters)}, {"activeParameter", active}};
        if (!documentation.empty()) information["documentation"] = markup(false, documentation);
        // The active parameter is given twice because the field inside the signature is the newer
        // one; clients that do not know it read the outer one.
        return {{"signatures", Json::array({std::move(information)})}, {"activeSignature", 0}, {"activeParameter", active}};
    }
    return nullptr;
}

// The range covers the whole identifier, not only the part before the cursor, so the client can
// keep the hover open while the pointer stays on the name. Where no name stands or no record is
// found, the answer is null.
Json LanguageServer::hover(TextDocument& document, std::size_t offset) {
    std::size_t start = 0;
    const std::string name = identifierAt(document.text(), offset, &start);
    if (name.empty()) return nullptr;
    DatabaseSet::Found found = databases_.describe(name);
    if (!found.record) return nullptr;
    return {{"contents", markup(client_.markdownHover, hoverText(*found.record, client_.markdownHover))},
            {"range", range(document, start, start + name.size())}};
}

// Offers a single quick fix that adds the headers needed by the function under the start of the
// range. There is no action when the name is unknown or nothing is missing.
Json LanguageServer::codeActions(const std::string& uri, TextDocument& document, std::size_t offset) {
    Json actions = Json::array();
    const std::string name = identifierAt(document.text(), offset);
    if (name.empty()) return actions;
    DatabaseSet::Found found = databases_.describe(name);
    if (!found.record) return actions;
    const IncludeBlock block(document.text());
    Json edits = includeEdits(document, block, *found.record);
    if (edits.empty()) return actions;
    // Asks the same block the same question as includeEdits() did, this time for the header names,
    // so the title lists just what the edit inserts. The edit is not empty at this point, so the
    // statements exist and the fallback is not reached.
    IncludeInsertion insertion = block.insertion(asUtf8(includeStatements(*found.record).value_or("")));
    std::string headers;
    // Two added headers give a title such as "Include <stdio.h>, <string.h> for f".
    for (const std::string& header : insertion.added) headers += (headers.empty() ? "" : ", ") + header;
    Json changes = Json::object();
    // Keyed by the uri exactly as the client sent it, so that the client matches the edit to its
    // open document.
    changes[uri] = std::move(edits);
    actions.push_back({{"title", "Include " + headers + " for " + asUtf8(name)},
                       {"kind", "quickfix"},
                       {"edit", {{"changes", std::move(changes)}}}});
    return actions;
}
