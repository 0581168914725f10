/*
 * Builds the headless screen, opens a host window with its line on it, and turns places on the
 * line, its buttons and its list into screen points for simulated input. A test calls open()
 * first, because line(), call() and list() go through the host it creates. Input helpers hand
 * events to the driver and run it until idle, so the results can be checked as soon as they
 * return. Message boxes are answered by a handler that records their text, and the destructor
 * takes the window, the settings and the handler down in that order.
 */
#include "call_line_fixture.h"

#include "ui/screen_metrics.h"
#include "ui/ui_context.h"
#include "ui/window_helpers.h"

#include "platform/user/message_box.h"

// The driver is made before the body runs, as it supplies the screen that MeasureScreen measures.
// The classes are registered here because open() creates windows of them.
TxwinTest::TxwinTest(SIZE screen)
    : driver(screen), catalog(std::string(QUILL_SOURCE_DIR) + "/tests/quilldex/call_line/msgs.dat") {
    resetUiContext();
    MeasureScreen();
    RegisterAppClass(LineHost::kClassName, AppWindow::procedure);
    RegisterAppClass(TextLineWindow::kClassName, TextLineWindow::procedure);
    RegisterAppClass(AlternativesList::kClassName, AppWindow::procedure);
    // Yes/No boxes take the next queued answer, and No once the queue is empty: with {true,
    // false}, three boxes get Yes, No, No. The mask strips icon and default-button bits so that
    // only the kind of box is compared.
    platform::setMessageBoxHandler([this](HWND, const char* text, const char*, UINT type) {
        boxes.push_back(text ? text : "");
        if ((type & MB_TYPEMASK) != MB_YESNO) return IDOK;
        bool yes = !answers.empty() && answers.front();
        if (!answers.empty()) answers.pop_front();
        return yes ? IDYES : IDNO;
    });
    const std::string ini = folder.write("quilldex.ini",
                                         "[main]\nadb=" + folder.file("win31.adb") +
                                             "\nfkey=F12\nxmit=CLIP\n[colors]\ncolor9=RGB(0,0,128)\n"
                                             "color10=RGB(255,255,192)\n");
    config = std::make_unique<Config>(ini, catalog);
}

TxwinTest::~TxwinTest() {
    // The objects go with their windows, which the driver's end would drop unseen.
    if (host_ && IsWindow(hostWindow_)) DestroyWindow(hostWindow_);
    // Released only after the host's window is destroyed, since the host was given a reference to
    // it.
    config.reset();
    platform::setMessageBoxHandler(nullptr);
    resetUiContext();
}

LineHost& TxwinTest::open(const std::string& record, CallLine::Mode mode, RECT where) {
    // The host is owned by its window, not by the fixture. The handle is kept separately so that
    // the destructor can ask whether the window still exists without touching a host that is gone.
    host_ = new LineHost(record, mode, catalog, *config, where);
    hostWindow_ = host_->window();
    driver.runUntilIdle();
    return *host_;
}

POINT TxwinTest::lineToScreen(POINT p) {
    ClientToScreen(line().window(), &p);
    return p;
}

POINT TxwinTest::charPoint(int index) {
    HDC ic = CreateIC("DISPLAY", nullptr, nullptr, nullptr);
    const std::string& text = call().text();
    const int from = line().scrollStart();
    SIZE before{}, with{};
    GetTextExtentPoint(ic, text.c_str() + from, index - from, &before);
    GetTextExtentPoint(ic, text.c_str() + from, index - from + 1, &with);
    DeleteDC(ic);
    // The text starts one character width in, and the middle lies halfway between the widths
    // without and with the character: widths 40 and 48 with a margin of 8 give 8 + 44 = 52. The
    // index must not lie before the scroll start, or the measured length turns negative.
    return lineToScreen(POINT{CharWidth() + (before.cx + with.cx) / 2, 8});
}

POINT TxwinTest::buttonPoint(int slot) {
    std::optional<RECT> r = line().buttonRect(slot);
    EXPECT_TRUE(r.has_value()) << "slot " << slot << " shows no button";
    // EXPECT_TRUE records the failure but goes on, so the empty optional must not be read.
    if (!r) return POINT{};
    return lineToScreen(POINT{(r->left + r->right) / 2, (r->top + r->bottom) / 2});
}

// Sends only the button-down event, so a test can look at the pressed state before it calls
// release().
void TxwinTest::press(POINT at) {
    driver.moveMouse(at);
    platform::BackendEvent e;
    e.kind = platform::BackendEvent::Kind::ButtonDown;
    e.at = at;
    driver.display().pushEvent(e);
    driver.runUntilIdle();
}

void TxwinTest::release(POINT at) {
    driver.moveMouse(at);
    platform::BackendEvent e;
    e.kind = platform::BackendEvent::Kind::ButtonUp;
    e.at = at;
    driver.display().pushEvent(e);
    driver.runUntilIdle();
    driver.advanceTime(GetDoubleClickTime() + 10);
}

void TxwinTest::click(POINT at) {
    driver.click(at);
    driver.runUntilIdle();
    // Two clicks in a row at one place would count as a double click.
    driver.advanceTime(GetDoubleClickTime() + 10);
}

void TxwinTest::key(WORD vk, unsigned modifiers) {
    driver.pressKey(vk, modifiers);
    driver.runUntilIdle();
}

void TxwinTest::type(const std::string& text) {
    driver.typeText(text);
    driver.runUntilIdle();
}

std::vector<std::string> TxwinTest::listTexts() {
    std::vector<std::string> out;
    if (!list()) return out;
    HWND box = list()->listBox();
    const LRESULT n = SendMessage(box, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        // LB_GETTEXTLEN leaves out the closing null. LB_GETTEXT writes it too, into the place
        // std::string keeps after its last character.
        std::string text(static_cast<std::size_t>(SendMessage(box, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)), '\0');
        SendMessage(box, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        out.push_back(text);
    }
    return out;
}

void TxwinTest::clickEntry(const std::string& value) {
    ASSERT_NE(list(), nullptr);
    std::vector<std::string> texts = listTexts();
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The comma is part of the match, so "A" does not hit an entry such as "AB,  ...".
        if (texts[i].rfind(value + ",", 0) != 0) continue;
        HWND box = list()->listBox();
        // A long list may have the entry scrolled out of view; without this its rectangle could
        // lie outside the window and the click would miss.
        SendMessage(box, LB_SETTOPINDEX, static_cast<WPARAM>(i), 0);
        RECT r{};
        SendMessage(box, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&r));
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(box, &p);
        click(p);
        // The click may close the list or fill it again, so nothing of it is used afterwards.
        return;
    }
    ADD_FAILURE() << "no entry for " << value;
}

std::vector<platform::gdi::Pixel> TxwinTest::buttonPixels(int slot) {
    std::vector<platform::gdi::Pixel> pixels;
    std::optional<RECT> r = line().buttonRect(slot);
    // A slot without a button gives an empty vector, which fails a comparison with a bitmap
    // instead of reading stray pixels.
    if (!r) return pixels;
    const POINT at = lineToScreen(POINT{r->left, r->top});
    const platform::gdi::Surface screen = driver.screen();
    for (int y = 0; y < TextLineWindow::kButtonSize; ++y)
        for (int x = 0; x < TextLineWindow::kButtonSize; ++x) pixels.push_back(screen.row(at.y + y)[at.x + x]);
    return pixels;
}

std::vector<platform::gdi::Pixel> TxwinTest::bitmapPixels(const char* name) {
    std::vector<platform::gdi::Pixel> pixels;
    HBITMAP bitmap = LoadBitmap(GetModuleHandle(nullptr), name);
    HDC memory = CreateCompatibleDC(HDC());
    HGDIOBJ old = SelectObject(memory, bitmap);
    for (int y = 0; y < TextLineWindow::kButtonSize; ++y)
        for (int x = 0; x < TextLineWindow::kButtonSize; ++x)
            pixels.push_back(platform::gdi::pixelFromColor(GetPixel(memory, x, y)));
    // GDI does not delete a bitmap that is still selected into a device context, so the old one
    // goes back first.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    return pixels;
}
