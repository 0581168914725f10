/*
 * Sets up and drives the main program for the tests. The fixture writes a settings file and, when
 * given records, a database into its scratch folder; startApp then builds the program on them, and
 * the input helpers send keys through the driver and run it until idle, so results can be read
 * straight afterwards. Message boxes go to a handler that records and answers them instead of
 * waiting for a user. Tests recognise a box by comparing its opening words with the message
 * catalogue. startApp must come before any helper that uses the lookup box.
 */
#include "quilldex_fixture.h"

#include "made_up_database.h"

#include "function_window.h"

#include "core/index_builder.h"
#include "core/message_catalog.h"
#include "ui/ui_context.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <unistd.h>

namespace quilldex_test {

Scratch::Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "quilldex-test-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    // mkdtemp writes the chosen name over the X's in place, so it needs a writable,
    // null-terminated copy.
    name.push_back('\0');
    path_ = ::mkdtemp(name.data());
}

Scratch::~Scratch() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ignored);
}

bool makeDatabase(const std::string& path, const std::vector<Record>& records) {
    IndexBuilder builder;
    if (!builder.create(path)) return false;
    for (const Record& r : records) {
        std::string text = r.text.empty() ? "[@Key]" + r.key + "\n" : r.text;
        builder.add(r.key, text);
    }
    return builder.finish();
}

bool makeLargeDatabase(const std::string& path, int n) { return makeMadeUpDatabase(path, n, 7); }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string messageStart(const char* module, int number) {
    MessageCatalog catalog(std::string(QUILL_SOURCE_DIR) + "/data/msgs.dat");
    std::string text;
    catalog.fetchText(module, number, text);
    // Arguments are filled in from the first % on, so only the text before it can be compared:
    // "Cannot open %s" would give "Cannot open ". With neither character, the whole text is kept.
    std::size_t cut = text.find_first_of("%\n");
    return text.substr(0, cut);
}

Boxes::Boxes() {
    platform::setMessageBoxHandler([this](HWND, const char* text, const char*, UINT type) {
        // Runs before the box is recorded, so the callback does not yet find it in shown.
        if (whileShown) whileShown();
        shown.push_back(Box{text ? text : "", type});
        // The low four bits hold the button set; icon flags lie above them. MB_YESNO |
        // MB_ICONQUESTION is 0x24, which masks to 4, MB_YESNO.
        if ((type & 0x0F) == MB_YESNO) {
            int answer = answers.empty() ? IDNO : answers.front();
            if (!answers.empty()) answers.pop_front();
            return answer;
        }
        return IDOK;
    });
}

Boxes::~Boxes() { platform::setMessageBoxHandler(nullptr); }

std::string clipboardText() {
    std::string text;
    if (!OpenClipboard(HWND())) return text;
    if (HANDLE data = GetClipboardData(CF_TEXT))
        if (const char* p = static_cast<const char*>(GlobalLock(data))) {
            // Copied while locked; the handle stays the clipboard's and is not freed here.
            text = p;
            GlobalUnlock(data);
        }
    CloseClipboard();
    return text;
}

bool Boxes::saw(const char* module, int number) const {
    std::string start = messageStart(module, number);
    for (const Box& b : shown)
        if (b.text.rfind(start, 0) == 0) return true;
    return false;
}

std::vector<std::string> Boxes::seen() const {
    std::vector<std::string> out;
    const char* modules[] = {"QUILLDEX", "CONFIG", "COMMON"};
    for (const Box& b : shown) {
        // Stands when no catalogue message matches; if several do, the last one found wins.
        std::string name = "?" + b.text.substr(0, 30);
        for (const char* m : modules)
            for (int n = 1; n <= 19; ++n) {
                std::string start = messageStart(m, n);
                // An empty start would be a prefix of every box.
                if (!start.empty() && start.find("missing") == std::string::npos && b.text.rfind(start, 0) == 0)
                    name = std::string(m) + " " + std::to_string(n);
            }
        out.push_back(name);
    }
    return out;
}

QuilldexFixture::QuilldexFixture(const std::vector<Record>& records, bool tipsLearned, SIZE screen, double scale)
    : driver(screen, scale) {
    resetUiContext();
    ini = scratch.file("quilldex.ini");
    database = scratch.file("main.adb");
    // Without records no database file is made, yet the settings still name its path.
    if (!records.empty()) {
        EXPECT_TRUE(makeDatabase(database, records));
    }
    std::string settings = "[main]\nadb=" + database + "\n";
    if (tipsLearned) settings += "[tutor]\nntopics=12\nlearned=YYYYYYYYYYYY\n";
    writeFile(ini, settings);
}

QuilldexFixture::~QuilldexFixture() {
    // The program must go before the UI context is reset, while the driver and boxes still exist.
    app.reset();
    resetUiContext();
}

void QuilldexFixture::startApp(const std::string& commandLine) {
    app = std::make_unique<QuilldexApp>(commandLine, ini);
    // Set before start, so text selected on the desktop cannot reach the lookup box.
    app->selectionReader = [] { return std::string(); };
    ASSERT_EQ(app->start(), QuilldexApp::Start::Running);
    driver.runUntilIdle();
}

void QuilldexFixture::restart() {
    // Assigning in startApp alone would construct the new program while the old one still lived.
    app.reset();
    // The ended program's WM_QUIT would hold back the next one's input.
    MSG quit;
    while (PeekMessage(&quit, HWND(), WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    driver.runUntilIdle();
    startApp();
}

void QuilldexFixture::type(const std::string& text) {
    // Unlike enter, this leaves the box's present text in place.
    SetFocus(app->lookupEdit());
    driver.typeText(text);
    driver.runUntilIdle();
}

void QuilldexFixture::enter(const std::string& text) {
    SetFocus(app->lookupEdit());
    SetWindowText(app->lookupEdit(), "");
    if (!text.empty()) driver.typeText(text);
    driver.pressKey(VK_RETURN);
    driver.runUntilIdle();
}

HWND QuilldexFixture::entryWindow() const { return driver.findWindow(FunctionWindow::kClassName, nullptr); }

std::string QuilldexFixture::entryText() const { return functionWindowRecord(entryWindow()); }

// The function window's title is its own (the window has none): its mode.
std::string QuilldexFixture::entryCaption() const {
    FunctionWindow* w = FunctionWindow::fromHandle(entryWindow());
    if (!w) return {};
    if (w->mode() == CallLine::Mode::Build) return "Quillery: Function";
    if (w->mode() == CallLine::Mode::Edit) return "Quillery: Edit Function";
    return w->modeTitle();
}

void QuilldexFixture::closeEntryWindow() {
    // As the window manager closes it.
    if (HWND w = entryWindow()) PostMessage(w, WM_CLOSE, 0, 0);
    driver.runUntilIdle();
}

std::string QuilldexFixture::editText() const {
    // Text beyond 399 characters is cut off.
    char buffer[400] = {};
    GetWindowText(app->lookupEdit(), buffer, sizeof buffer);
    return buffer;
}

}  // namespace quilldex_test
