// Plain-text documents from outside: any bytes are either refused with a
// line inside the text and the page untouched, or shown as a titled page
// of paragraphs that hold no control character and no link.
#include "text_document.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    HelpTopic page;
    page.title = "untouched";
    HelpFile::Problem problem;
    if (!TextDocument::parse(text, "fallback", page, problem)) {
        if (problem.error == HelpFile::Error::None) std::abort();
        if (problem.line > static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1) std::abort();
        if (page.title != "untouched" || !page.paragraphs.empty()) std::abort();
        return 0;
    }
    if (page.title.empty() || page.title.size() > HelpFile::kMaxName) std::abort();
    for (const HelpParagraph& p : page.paragraphs) {
        if (p.spans.empty()) std::abort();
        for (const HelpSpan& s : p.spans) {
            if (s.link != HelpSpan::Link::None || s.text.empty()) std::abort();
            if (p.kind != HelpParagraph::Kind::Verbatim && s.text.size() > HelpFile::kMaxParagraph) std::abort();
            for (char c : s.text)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) std::abort();
        }
    }
    return 0;
}
