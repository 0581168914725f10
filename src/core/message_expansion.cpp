/*
 * Scans the text once, copying ordinary characters and filling placeholders through a single
 * cursor into the arguments.
 */
#include "message_expansion.h"

bool expandMessage(std::string_view text, std::span<const MessageArg> args, std::string& out,
                   std::size_t maxLength) {
    out.clear();
    std::size_t nextArg = 0;
    auto append = [&](std::string_view piece) {
        // The cap drops output but not scanning, so a bad placeholder beyond the cut still gives
        // false.
        if (out.size() < maxLength) out.append(piece.substr(0, maxLength - out.size()));
    };
    auto takeArg = [&]() -> const MessageArg* { return nextArg < args.size() ? &args[nextArg++] : nullptr; };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            append(text.substr(i, 1));
            continue;
        }
        // A '%' ending the text has no letter to read: "50%" gives false with "50" in out.
        if (++i == text.size()) return false;
        switch (text[i]) {
        case 's':
            if (const MessageArg* arg = takeArg()) append(arg->asText());
            break;
        case 'd':
            if (const MessageArg* arg = takeArg()) append(arg->asNumber16());
            break;
        case '%': append("%"); break;
        default: return false;
        }
    }
    return true;
}
