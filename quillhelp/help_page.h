// A topic laid out for reading, with no window: its words placed in lines
// at a width, the links among them numbered in reading order, and the
// places a search finds. Text is measured through a Measure, which the
// viewer answers with its fonts and a test with fixed sizes.
#pragma once

#include "help_topic.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class HelpPage {
public:
    static constexpr int kMargin = 10;

    enum class Style { Text, Title, Fixed };

    class Measure {
    public:
        virtual ~Measure() = default;
        // A line's height in the style, its external leading included.
        virtual int lineHeight(Style style) = 0;
        virtual int width(Style style, const std::string& text) = 0;
    };

    // One word (with the blanks after it) where it is drawn; y from the page's top.
    struct Piece {
        int x = 0, y = 0, w = 0, h = 0;
        std::string text;
        Style style = Style::Text;
        HelpSpan::Link link = HelpSpan::Link::None;
        std::uint32_t topic = 0;
        std::string keyword;
        int linkNumber = -1;  // which link of the page, counted in reading order
    };

    struct Line {
        int y = 0, h = 0;
        std::size_t first = 0, count = 0;  // its pieces
        std::string text;
        std::vector<std::size_t> offsets;  // where each piece starts in text
    };

    // A place found: the line, and where in its text.
    struct Found {
        std::size_t line = 0, start = 0, length = 0;
    };

    // Lays the topic out for a page `width` pixels wide; null: an empty page.
    void layout(const HelpTopic* topic, int width, Measure& measure);

    const std::vector<Piece>& pieces() const { return pieces_; }
    const std::vector<Line>& lines() const { return lines_; }
    // The laid-out height, the bottom margin included.
    int contentHeight() const { return contentHeight_; }
    int linkCount() const;
    // The piece of a link under the point (page coordinates), if any.
    std::optional<std::size_t> linkAt(int x, int y) const;
    // The first piece of link `number`, if the page has that many.
    std::optional<std::size_t> linkPiece(int number) const;
    // The next place where `what` stands, ignoring case, from (line, at) on.
    std::optional<Found> find(const std::string& what, std::size_t fromLine, std::size_t fromAt) const;
    // Every laid-out line, LF-separated.
    std::string text() const;

    // Whether the topic's title or paragraphs hold `what`, ignoring case.
    static bool topicHolds(const HelpTopic& topic, const std::string& what);

private:
    std::vector<Piece> pieces_;
    std::vector<Line> lines_;
    int contentHeight_ = 0;
};
