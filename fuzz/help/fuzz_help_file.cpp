// Help files from outside: any bytes are either refused with a line inside
// the text, or read into topics whose every link leads somewhere the file
// holds, and whose index answers any query.
#include "help_file.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    HelpFile file;
    HelpFile::Problem problem;
    if (!file.parse(text, problem)) {
        if (problem.error == HelpFile::Error::None) std::abort();
        if (problem.line > static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1) std::abort();
        if (!file.topics().empty()) std::abort();
        return 0;
    }
    if (file.topics().empty() || !file.topic(file.contents().number)) std::abort();
    for (const HelpTopic& t : file.topics()) {
        if (t.title.empty()) std::abort();
        for (const HelpParagraph& p : t.paragraphs)
            for (const HelpSpan& s : p.spans) {
                if (s.link == HelpSpan::Link::Topic && !file.topic(s.topic)) std::abort();
                if (s.link == HelpSpan::Link::Keyword && !file.exactly(s.keyword)) std::abort();
                for (char c : s.text)
                    if (static_cast<unsigned char>(c) < 0x20) std::abort();
            }
    }
    for (const HelpFile::IndexEntry& e : file.index()) {
        if (e.topics.empty()) std::abort();
        for (std::uint32_t n : e.topics)
            if (!file.topic(n)) std::abort();
        if (file.matching(e.keyword).empty()) std::abort();
        if (file.indexPosition(e.keyword) >= file.index().size()) std::abort();
    }
    (void)file.matching(text.substr(0, std::min<std::size_t>(text.size(), 8)));
    return 0;
}
