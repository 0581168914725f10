// Checked platform calls: each failure names its own line; everything else
// passes through unchanged.
#include "ui/checked_calls.h"

#include "ui_draw_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <vector>

namespace ui_draw_test {
namespace {

const HWND kNoWindow(0x7ABC);
const HDC kNoDC(0x7ABC);

BOOL countChild(HWND, LPARAM) { return TRUE; }

// A dialog that ends at once with 0: a result, not a failure.
constexpr platform::resources::DialogItemTemplate kZeroItems[] = {
    platform::resources::DefPushButton("OK", IDOK, 5, 5, 40, 14),
};
constexpr platform::resources::DialogTemplate kZeroDialog{
    "DLGZERO", DS_MODALFRAME | WS_POPUP | WS_CAPTION, 10, 10, 60, 30, "Zero", "MS Sans Serif", 8, kZeroItems};
constexpr const platform::resources::DialogTemplate* kZeroDialogs[] = {&kZeroDialog};
constexpr platform::resources::ResourceSet kZeroResources{kZeroDialogs};

BOOL endsWithZero(HWND dialog, UINT message, WPARAM, LPARAM) {
    if (message != WM_INITDIALOG) return FALSE;
    EndDialog(dialog, 0);
    return TRUE;
}

struct Failure {
    const char* call;
    std::function<void()> fail;
    int line;
};

TEST_F(DrawTest, EveryWrapperReportsItsOwnLineOnFailure) {
    static char buffer[64];
    static PAINTSTRUCT paint;
    const std::vector<Failure> failures = {
        {"BeginPaint", [] { CheckedBeginPaint(kNoWindow, &paint); }, 13},
        {"BitBlt", [] { CheckedBitBlt(kNoDC, 0, 0, 1, 1, kNoDC, 0, 0, SRCCOPY); }, 19},
        {"CloseClipboard", [] { CheckedCloseClipboard(); }, 25},
        {"CreateCompatibleDC", [] { CheckedCreateCompatibleDC(kNoDC); }, 31},
        {"CreatePen", [] { CheckedCreatePen(77, 1, 0); }, 37},
        {"CreateWindow",
         [] { CheckedCreateWindow("no such class", "", 0, 0, 0, 10, 10, HWND(), HMENU(), HINSTANCE(), nullptr); },
         44},
        {"CreateSolidBrush",
         [] {
             // A program that leaks brushes fills the object table at last.
             while (CreateSolidBrush(RGB(1, 2, 3))) {
             }
             CheckedCreateSolidBrush(RGB(1, 2, 3));
         },
         50},
        {"DeleteDC", [] { CheckedDeleteDC(kNoDC); }, 56},
        {"DeleteObject", [] { CheckedDeleteObject(HGDIOBJ(0x7ABC)); }, 62},
        {"DestroyWindow", [] { CheckedDestroyWindow(kNoWindow); }, 68},
        {"EmptyClipboard", [] { CheckedEmptyClipboard(); }, 81},
        {"EnumChildWindows", [] { CheckedEnumChildWindows(kNoWindow, countChild, 0); }, 87},
        {"GetClassName", [] { CheckedGetClassName(kNoWindow, buffer, sizeof buffer); }, 99},
        {"GetDC", [] { CheckedGetDC(kNoWindow); }, 105},
        {"GetModuleFileName", [] { CheckedGetModuleFileName(HINSTANCE(0x7ABC), buffer, sizeof buffer); }, 111},
        {"GetObject", [] { CheckedGetObject(HGDIOBJ(0x7ABC), sizeof buffer, buffer); }, 117},
        {"GetStockObject", [] { CheckedGetStockObject(9); }, 123},
        {"GlobalAlloc", [] { CheckedGlobalAlloc(GHND, 0xFFFFFFFF); }, 135},
        {"GlobalLock", [] { CheckedGlobalLock(HGLOBAL(0x7ABC)); }, 141},
        {"_lclose", [] { Checked_lclose(-1); }, 147},
        {"LineTo", [] { CheckedLineTo(kNoDC, 1, 1); }, 153},
        {"DialogBoxParam", [] { CheckedDialogBoxParam(HINSTANCE(), "NO SUCH DIALOG", kNoWindow, nullptr, 0); }, 75},
        {"LoadAccelerators", [] { CheckedLoadAccelerators(HINSTANCE(), "no such table"); }, 159},
        {"LoadBitmap", [] { CheckedLoadBitmap(HINSTANCE(), "no such bitmap"); }, 165},
        {"SetMenu", [] { CheckedSetMenu(kNoWindow, HMENU()); }, 255},
        {"LoadCursor", [] { CheckedLoadCursor(HINSTANCE(), "no such cursor"); }, 171},
        {"LoadIcon", [] { CheckedLoadIcon(HINSTANCE(), "no such icon"); }, 177},
        {"_lread", [] { Checked_lread(-1, buffer, 4); }, 189},
        {"_lwrite", [] { Checked_lwrite(-1, "x", 1); }, 195},
        {"MakeProcInstance", [] { CheckedMakeProcInstance(nullptr, HINSTANCE()); }, 201},
        {"MessageBox",
         [] {
             // This box cannot be shown; the report that follows can.
             platform::setMessageBoxHandler([](HWND, const char* text, const char* caption, UINT) {
                 if (std::string(caption) == "unshowable") return 0;
                 std::fprintf(stderr, "%s\n", text);
                 return IDOK;
             });
             CheckedMessageBox(HWND(), "text", "unshowable", MB_OK);
         },
         207},
        {"MoveWindow", [] { CheckedMoveWindow(kNoWindow, 0, 0, 5, 5, TRUE); }, 213},
        {"PostMessage", [] { CheckedPostMessage(kNoWindow, WM_USER, 0, 0); }, 219},
        {"ReleaseDC", [] { CheckedReleaseDC(kNoWindow, kNoDC); }, 225},
        {"SelectObject", [] { CheckedSelectObject(kNoDC, GetStockObject(BLACK_PEN)); }, 231},
        {"SetBkColor", [] { CheckedSetBkColor(kNoDC, RGB(1, 2, 3)); }, 237},
        {"SetClipboardData", [] { CheckedSetClipboardData(CF_TEXT, HANDLE()); }, 243},
        {"TextOut", [] { CheckedTextOut(kNoDC, 0, 0, "x", 1); }, 284},
        {"WritePrivateProfileString",
         [] { CheckedWritePrivateProfileString("s", "k", "v", "/nonexistent/folder/x.ini"); }, 296},
    };
    for (const Failure& f : failures) {
        const std::string report = "Internal error: ...src.winerr, line " + std::to_string(f.line) + "\\.";
        EXPECT_DEATH(
            {
                reportInternalErrorsPlainly();
                f.fail();
            },
            report)
            << f.call;
    }
}

TEST_F(DrawTest, ResultsThatAreNotTheFailureValuePassThrough) {
    // Black as the previous background colour is 0: a success.
    EXPECT_EQ(CheckedSetBkColor(dc, RGB(0, 0, 0)), RGB(255, 255, 255));
    EXPECT_EQ(CheckedSetBkColor(dc, RGB(9, 9, 9)), 0u);
    // The pass-through wrappers test nothing: -1 from SetPixel is returned.
    EXPECT_EQ(CheckedSetPixel(kNoDC, 0, 0, RGB(1, 1, 1)), 0xFFFFFFFFu);
    EXPECT_EQ(CheckedSetTextAlign(dc, TA_UPDATECP), TA_LEFT | TA_TOP);
    EXPECT_EQ(CheckedSetFocus(HWND()), HWND());
    EXPECT_EQ(CheckedGetStockObject(BLACK_PEN), GetStockObject(BLACK_PEN));
    const HPEN pen = CheckedCreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    EXPECT_EQ(CheckedSelectObject(dc, pen), GetStockObject(BLACK_PEN));
    EXPECT_EQ(CheckedSelectObject(dc, GetStockObject(BLACK_PEN)), HGDIOBJ(pen));
    EXPECT_TRUE(CheckedDeleteObject(pen));
    MoveTo(dc, 0, 0);
    EXPECT_TRUE(CheckedLineTo(dc, 5, 0));
    EXPECT_TRUE(CheckedTextOut(dc, 0, 0, "x", 1));
    char name[8];
    EXPECT_GT(CheckedGetModuleFileName(HINSTANCE(), name, sizeof name), 0);
}

TEST_F(DrawTest, ADialogEndingWithZeroIsASuccess) {
    platform::resources::addResourceSet(kZeroResources);
    EXPECT_EQ(CheckedDialogBoxParam(HINSTANCE(), "dlgzero", HWND(), endsWithZero, 0), 0);
}

TEST_F(DrawTest, ShortAndLongReadsAndWritesAreSuccess) {
    const std::string path = (std::filesystem::temp_directory_path() / "quill_checked_calls_read.bin").string();
    std::vector<char> data(0x10000 + 10, 'q');
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_TRUE(f);
        std::fwrite(data.data(), 1, data.size(), f);
        std::fclose(f);
    }
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    std::vector<char> into(0x10000);
    // 0xFFFF bytes is a count, not the failure value.
    EXPECT_EQ(Checked_lread(fd, into.data(), 0xFFFF), 0xFFFF);
    // Fewer bytes than asked at the end of the file, then none at all.
    EXPECT_EQ(Checked_lread(fd, into.data(), 100), 11);
    EXPECT_EQ(Checked_lread(fd, into.data(), 100), 0);
    EXPECT_EQ(Checked_lclose(fd), 0);
    std::remove(path.c_str());
}

}  // namespace
}  // namespace ui_draw_test
