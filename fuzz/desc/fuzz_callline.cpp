// A call line built from a fuzzed description and driven by a fuzzed
// sequence of operations must keep its shape after every step.
//
// Input: mode, pad width, window width, question answers, then the record
// text up to the first NUL, then one byte per operation (some take the next
// byte as their argument).
#include "core/call_line.h"
#include "core/message_catalog.h"

#include "platform/user/message_box.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Stands in for the call line's window with three plain values: width and failTest are set by the
// fuzz loop, while scroll is moved both by the line, through setScrollStart, and by fitTest
// itself.
class FuzzHost : public CallLineHost {
public:
    // Counts from scroll through the character at the next slot's start, and fits only if that is
    // less than width. With width 80 and scroll 0, a next start of 78 gives 79 and fits, while 79
    // gives 80 and does not. Scroll is answered while the slot is not yet at the left edge; once
    // it is, scrolling cannot help and the answer is TooWide.
    Fit fitTest(const CallLine& line) override {
        int cur = line.currentSlot();
        if (scroll > line.start(cur)) scroll = line.start(cur);
        int shown = line.start(cur + 1) + 1 - scroll;
        if (shown < width) return Fit::Fits;
        if (line.start(cur) != scroll) return Fit::Scroll;
        return Fit::TooWide;
    }
    int scrollStart() const override { return scroll; }
    void setScrollStart(int start) override { scroll = start; }
    void focusLine() override {}
    void closeChoiceList() override {}
    HWND messageOwner() const override { return HWND{}; }
    // An empty failTest acts as a cancelled edit, since the result is then false.
    bool editFailTest(std::string& text) override {
        text = failTest;
        return !failTest.empty();
    }

    int width = 80;
    int scroll = 0;
    std::string failTest;
};

void fail(const char* what, const CallLine& line) {
    std::fprintf(stderr, "%s: \"%s\"\n", what, line.text().c_str());
    std::abort();
}

// The order matters: start(0) not negative and starts ascending are proved before the separator
// loop indexes start(k) - 1, and the current slot's range before its starts are used.
void checkShape(const CallLine& line, const FunctionDescription& description) {
    const std::string& text = line.text();
    if (line.length() > CallLine::kMaxLength) fail("too long", line);
    if (line.slotCount() != description.argumentCount()) fail("slot count", line);
    if (text.empty() || (text.back() != ';' && text.back() != ')')) fail("last character", line);
    if (text.back() != (line.failTestOn() ? ')' : ';')) fail("last character for the fail test", line);
    // There is one more start than there are slots, and it marks the final character. In "f(a);"
    // it is 4, with the closing bracket at 3.
    const int end = line.start(line.slotCount());
    if (end != line.length() - 1 || text[static_cast<std::size_t>(end) - 1] != ')') fail("end mark", line);
    for (int k = 0; k < line.slotCount(); ++k) {
        if (line.start(k) >= line.start(k + 1)) fail("starts not ascending", line);
        if (line.slotEnd(k) < line.start(k)) fail("slot end before start", line);
    }
    if (line.start(0) < 0) fail("negative start", line);
    for (int k = 1; k < line.slotCount(); ++k) {
        char before = text[static_cast<std::size_t>(line.start(k)) - 1];
        if (before != (k == 1 ? '(' : ',')) fail("separator", line);
    }
    int cur = line.currentSlot();
    if (cur < 0 || cur >= line.slotCount()) fail("current slot", line);
    if (line.caret() < line.start(cur) || line.caret() > line.slotEnd(cur)) fail("caret outside the slot", line);
    std::string final = line.finalText();
    if (final.size() > text.size() || final.back() != text.back()) fail("final text", line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    static MessageCatalog catalog(QUILL_FUZZ_MSGS);
    const auto mode = static_cast<CallLine::Mode>(data[0] % 3);
    const int pad = data[1] % 10;
    FuzzHost host;
    host.width = 2 + data[2];
    const std::uint8_t answers = data[3];
    data += 4;
    size -= 4;

    std::size_t textEnd = 0;
    while (textEnd < size && data[textEnd] != 0) ++textEnd;
    FunctionDescription description(std::string_view(reinterpret_cast<const char*>(data), textEnd));
    // Without a NUL the text takes all the input, so ops equals opsEnd and only the freshly built
    // line is checked.
    const std::uint8_t* ops = data + textEnd + (textEnd < size ? 1 : 0);
    const std::uint8_t* opsEnd = data + size;

    int question = 0;
    // Yes/no questions take the bits of answers from the lowest up, starting again after eight: 5
    // gives yes, no, yes, then five times no. Other boxes get OK.
    platform::setMessageBoxHandler([&](HWND, const char*, const char*, UINT type) {
        if ((type & MB_TYPEMASK) != MB_YESNO) return IDOK;
        return ((answers >> (question++ % 8)) & 1) ? IDYES : IDNO;
    });

    CallLine line(host, catalog, pad);
    line.build(description, mode);
    checkShape(line, description);
    while (ops < opsEnd) {
        std::uint8_t op = *ops++;
        // Only peeked at: a case that uses arg steps over it, otherwise the same byte becomes the
        // next operation.
        std::uint8_t arg = ops < opsEnd ? *ops : 0;
        switch (op % 22) {
        // Keeps to printable ASCII, 32 to 126.
        case 0: line.insertChar(static_cast<char>(32 + arg % 95)); ++ops; break;
        // The index may lie past the last slot; checkShape still demands a valid current slot
        // afterwards.
        case 1: line.selectSlot(arg % 81); ++ops; break;
        case 2: line.deleteBack(); break;
        case 3: line.deleteForward(); break;
        case 4: line.clearSlot(); break;
        case 5: line.moveLeft(); break;
        case 6: line.moveRight(); break;
        case 7: line.moveHome(); break;
        case 8: line.moveEnd(); break;
        case 9: line.wordLeft(); break;
        case 10: line.wordRight(); break;
        case 11: line.appendArgument(); break;
        case 12: line.castSlot(); break;
        case 13: line.togglePrefix(); break;
        // A multiple of 40 leaves the text empty, which exercises the cancelled edit.
        case 14: host.failTest.assign(arg % 40, 'f'); line.toggleFailTest(); ++ops; break;
        case 15: line.replaceSlot(std::string(arg % 64, 'v')); ++ops; break;
        case 16: line.placeCaret(arg * 4); ++ops; break;
        case 17: line.setWholeSlot(arg & 1); ++ops; break;
        // The line is not told; the new width counts from the next fitTest.
        case 18: host.width = 2 + arg; ++ops; break;
        case 19: line.replaceSlot(std::string(arg * 4, 'w')); ++ops; break;
        // Up to 255 insertions run before the shape is checked again.
        case 20: for (int i = 0; i < arg; ++i) line.insertChar('t'); ++ops; break;
        default: line.selectSlot(line.slotCount() - 1); break;
        }
        checkShape(line, description);
    }
    if (mode == CallLine::Mode::Edit) {
        line.writeNames(description);
        // The counts are compared first, so that each argument(k) below exists in both
        // descriptions. Argument 0 is not compared.
        FunctionDescription again(description.serialise());
        if (again.argumentCount() != description.argumentCount()) fail("names written back", line);
        for (int k = 1; k < again.argumentCount(); ++k)
            if (again.argument(k)->name() != description.argument(k)->name()) fail("a name read back", line);
    }
    // The handler refers to locals of this call, so it must not outlast it.
    platform::setMessageBoxHandler(nullptr);
    return 0;
}
