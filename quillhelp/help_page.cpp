/*
 * Breaks a topic into pieces (words with the blanks after them) and lines at a given width, then
 * answers hit tests, link lookups and searches from that result. layout fills pieces_ and lines_
 * anew, so piece indexes, link numbers and found places taken before it mean nothing afterwards. A
 * line owns an unbroken run of pieces_, and its text is the text of those pieces joined.
 * topicHolds works on the topic itself and needs no layout.
 */
#include "help_page.h"

#include "core/string_helpers.h"

#include <algorithm>
#include <cctype>

namespace {

char fold(char c) { return FoldCase(c); }

// Plain scan that folds case letter by letter. The bound adds to i rather than subtracting from
// the size, so a start beyond the end finds nothing; neither does an empty search text.
std::size_t findFolded(const std::string& text, const std::string& what, std::size_t from) {
    if (what.empty() || text.size() < what.size()) return std::string::npos;
    for (std::size_t i = from; i + what.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < what.size() && fold(text[i + k]) == fold(what[k])) ++k;
        if (k == what.size()) return i;
    }
    return std::string::npos;
}

// Spans are joined without a gap, so a phrase that runs into or out of a link is found; the line
// ends keep a phrase from matching across two paragraphs.
std::string topicText(const HelpTopic& t) {
    std::string s = t.title + "\n";
    for (const HelpParagraph& p : t.paragraphs) {
        for (const HelpSpan& span : p.spans) s += span.text;
        s += "\n";
    }
    return s;
}

}  // namespace

void HelpPage::layout(const HelpTopic* topic, int width, Measure& measure) {
    pieces_.clear();
    lines_.clear();
    // Leaves at least 40 pixels for text: a width of 30 gives max(20, 50), so 50.
    const int right = std::max(width - kMargin, kMargin + 40);
    int y = kMargin;
    int links = 0;

    auto endLine = [&](int h) {
        Line line;
        line.y = y;
        line.h = h;
        // A line starts where the one before ended, so pieces pushed since then are its own. The
        // bullet's dash relies on this.
        line.first = lines_.empty() ? 0 : lines_.back().first + lines_.back().count;
        line.count = pieces_.size() - line.first;
        for (std::size_t i = line.first; i < pieces_.size(); ++i) {
            line.offsets.push_back(line.text.size());
            line.text += pieces_[i].text;
        }
        lines_.push_back(std::move(line));
        y += h;
    };
    // Words of the spans placed from the indent, wrapped at the right margin.
    auto flow = [&](const std::vector<HelpSpan>& spans, Style style, int indent, bool wrap) {
        const int h = measure.lineHeight(style);
        int x = indent;
        for (const HelpSpan& span : spans) {
            // The number is taken once for a span, so a link wrapped over two lines keeps one
            // number in all its pieces.
            const int linkNumber = span.link == HelpSpan::Link::None ? -1 : links++;
            std::size_t i = 0;
            while (i < span.text.size()) {
                std::size_t wordEnd = span.text.find(' ', i);
                if (!wrap || wordEnd == std::string::npos) wordEnd = span.text.size();
                // For "main window" at 0, wordEnd is 4 and end is 5: the word is "main" and the
                // token "main ". Without wrapping the whole span is one piece.
                std::size_t end = wrap ? span.text.find_first_not_of(' ', wordEnd) : span.text.size();
                if (end == std::string::npos) end = span.text.size();
                std::string word = span.text.substr(i, wordEnd - i);
                std::string token = span.text.substr(i, end - i);
                const int w = measure.width(style, word);
                // A link is underlined across its blanks, up to its last word.
                const int underline =
                    span.link != HelpSpan::Link::None && end < span.text.size() ? measure.width(style, token) : w;
                // Measured without the trailing blanks, which may hang past the margin. A word too
                // wide for any line stays at the indent, since x > indent is false there;
                // otherwise an empty line would come before it.
                if (wrap && x > indent && x + w > right) {
                    endLine(h);
                    x = indent;
                }
                Piece p{x, y, underline, h, token, style, span.link, span.topic, span.keyword, linkNumber};
                x += measure.width(style, token);
                pieces_.push_back(std::move(p));
                i = end;
            }
        }
        // Also closes a paragraph that placed no pieces, which gives a blank line of full height.
        endLine(h);
    };

    if (topic) {
        const int textLine = measure.lineHeight(Style::Text);
        flow({HelpSpan{topic->title, HelpSpan::Link::None, 0, {}}}, Style::Title, kMargin, true);
        y += textLine / 2;
        const int em = measure.width(Style::Text, "m");
        for (const HelpParagraph& p : topic->paragraphs) {
            switch (p.kind) {
            case HelpParagraph::Kind::Verbatim: flow(p.spans, Style::Fixed, kMargin, false); break;
            case HelpParagraph::Kind::Heading:
                y += textLine / 2;
                flow(p.spans, Style::Title, kMargin, true);
                y += textLine / 3;
                break;
            case HelpParagraph::Kind::Bullet:
                // Pushed without ending the line, so the dash shares the first line of the item's
                // text, and a search sees "- " before it.
                pieces_.push_back(Piece{kMargin + em / 2, y, measure.width(Style::Text, "-"), textLine, "- ",
                                        Style::Text, HelpSpan::Link::None, 0, {}, -1});
                flow(p.spans, Style::Text, kMargin + 2 * em, true);
                y += textLine / 3;
                break;
            case HelpParagraph::Kind::Text:
                flow(p.spans, Style::Text, kMargin, true);
                y += textLine / 2;
                break;
            }
        }
    }
    contentHeight_ = y + kMargin;
}

int HelpPage::linkCount() const {
    int count = 0;
    // Numbers start at 0, so the highest one found plus 1 is the count.
    for (const Piece& p : pieces_) count = std::max(count, p.linkNumber + 1);
    return count;
}

std::optional<std::size_t> HelpPage::linkAt(int x, int y) const {
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        const Piece& p = pieces_[i];
        // The right and bottom edges are excluded, so pieces that touch do not both claim a point.
        // The width is that of the underline, so blanks inside a link answer too.
        if (p.link != HelpSpan::Link::None && x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h) return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> HelpPage::linkPiece(int number) const {
    if (number < 0) return std::nullopt;
    for (std::size_t i = 0; i < pieces_.size(); ++i)
        if (pieces_[i].linkNumber == number) return i;
    return std::nullopt;
}

// fromAt applies to the first line searched; later lines start at 0. Lines are searched one by
// one, so a phrase wrapped over two of them is not found here, while topicHolds does see it.
std::optional<HelpPage::Found> HelpPage::find(const std::string& what, std::size_t fromLine,
                                              std::size_t fromAt) const {
    for (std::size_t li = fromLine; li < lines_.size(); ++li) {
        std::size_t at = findFolded(lines_[li].text, what, li == fromLine ? fromAt : 0);
        if (at != std::string::npos) return Found{li, at, what.size()};
    }
    return std::nullopt;
}

std::string HelpPage::text() const {
    std::string s;
    for (const Line& l : lines_) s += l.text + "\n";
    return s;
}

bool HelpPage::topicHolds(const HelpTopic& topic, const std::string& what) {
    return findFolded(topicText(topic), what, 0) != std::string::npos;
}
