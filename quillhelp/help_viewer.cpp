/*
 * Runs the help window: requests, buttons, keys and clicked links become places in navigation_,
 * and the current one is shown as a page or as the index. A change of place goes through go or
 * back, and both end in showPlace, which sets up the controls and lays out the page. Painting, hit
 * tests and searches then share layout_, in page coordinates, and top_, the scroll offset
 * subtracted to get window coordinates. Keys typed in the controls or on the page are offered to
 * commonKey before their usual handling.
 */
#include "help_viewer.h"

#include "man_page.h"
#include "text_document.h"

#include "core/message_catalog.h"
#include "core/message_expansion.h"
#include "core/string_helpers.h"
#include "ui/app_font.h"
#include "ui/screen_metrics.h"
#include "ui/window_helpers.h"

#include "platform/help/help.h"
#include "platform/help/help_request_drop.h"

#include <algorithm>
#include <memory>

namespace {

constexpr char kPageClass[] = "quillhelppage";
constexpr char kModule[] = "HELP";
constexpr int kMargin = HelpPage::kMargin;

// Numbered from 101 because the page window has the id 100.
enum ControlId { kContents = 101, kIndex, kBack, kFind, kStatus, kIndexField, kIndexList, kFindLabel };
// The Find field is never narrower than so many letters.
constexpr int kFindChars = 12;

// Catalogue numbers of module HELP.
int messageFor(HelpFile::Error error) {
    // No default case, so a compiler can warn when an error is added without a message; a value
    // outside the enum gets message 1.
    switch (error) {
    case HelpFile::Error::None:
    case HelpFile::Error::Unreadable: return 1;
    case HelpFile::Error::TooLarge: return 2;
    case HelpFile::Error::NotHelpFile: return 3;
    case HelpFile::Error::LineTooLong: return 4;
    case HelpFile::Error::ControlCharacter: return 5;
    case HelpFile::Error::UnknownTag: return 6;
    case HelpFile::Error::BadTopicNumber: return 7;
    case HelpFile::Error::DuplicateTopic: return 8;
    case HelpFile::Error::TextOutsideTopic: return 9;
    case HelpFile::Error::MissingTitle: return 10;
    case HelpFile::Error::DuplicateTitle: return 11;
    case HelpFile::Error::BadName: return 12;
    case HelpFile::Error::BadLink: return 13;
    case HelpFile::Error::MissingTopic: return 14;
    case HelpFile::Error::MissingKeyword: return 15;
    case HelpFile::Error::NoTopics: return 16;
    case HelpFile::Error::TooMuch: return 17;
    }
    return 1;
}

std::string windowText(HWND w) {
    // Longer text comes back cut to 511 characters, as the ending zero takes one.
    char buffer[512] = {};
    GetWindowText(w, buffer, sizeof buffer);
    return buffer;
}

using Kind = HelpPlace::Kind;

}  // namespace

// The page's own window: its messages go to the viewer, which draws it.
class HelpViewer::PageWindow : public WindowObject {
public:
    // Holds a plain reference, so the viewer must outlive the page window; its destructor destroys
    // the frame, and the page with it, first.
    explicit PageWindow(HelpViewer& viewer) : WindowObject(Lifetime::EndsWithWindow), viewer_(viewer) {}
    HWND make(HWND parent) {
        return makeWindow(kPageClass, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 10, 10, parent,
                          HMENU(WORD(100)));
    }

private:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override {
        return viewer_.pageMessage(window_, message, wParam, lParam);
    }
    HelpViewer& viewer_;
};

// The page measured in the viewer's fonts on the page window's context.
class HelpViewer::PageMeasure : public HelpPage::Measure {
public:
    // Keeps the font that was selected before, so that the destructor can put it back.
    PageMeasure(const HelpViewer& viewer, HWND page) : viewer_(viewer), page_(page), dc_(GetDC(page)) {
        old_ = SelectObject(dc_, viewer_.font(HelpPage::Style::Text));
    }
    ~PageMeasure() override {
        // The old font goes back before the context is released, so none of the viewer's fonts is
        // left selected in it.
        SelectObject(dc_, old_);
        ReleaseDC(page_, dc_);
    }
    PageMeasure(const PageMeasure&) = delete;
    PageMeasure& operator=(const PageMeasure&) = delete;

    int lineHeight(HelpPage::Style style) override {
        // Selected on each call, since the layout asks for different styles in turn.
        SelectObject(dc_, viewer_.font(style));
        TEXTMETRIC tm;
        GetTextMetrics(dc_, &tm);
        return tm.tmHeight + tm.tmExternalLeading;
    }
    int width(HelpPage::Style style, const std::string& text) override {
        SelectObject(dc_, viewer_.font(style));
        SIZE size{};
        // Measures by length, the same way paintPage does, so widths agree with what is drawn.
        GetTextExtentPoint(dc_, text.c_str(), static_cast<int>(text.size()), &size);
        return static_cast<int>(size.cx);
    }

private:
    const HelpViewer& viewer_;
    HWND page_;
    HDC dc_;
    HGDIOBJ old_;
};

HelpViewer::HelpViewer(MessageCatalog& messages, std::string helpOnHelpFile, bool quitOnClose)
    : WindowObject(Lifetime::OutlivesWindow), messages_(messages), helpOnHelpFile_(std::move(helpOnHelpFile)),
      quitOnClose_(quitOnClose) {}

HelpViewer::~HelpViewer() {
    // Its window goes first, while the whole viewer is still there to hear it.
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    // WM_DESTROY has normally emptied this already; it matters when that message did not arrive.
    subclasses_.clear();
    // The fonts go after the windows that draw with them.
    for (HFONT f : {textFont_, titleFont_, fixedFont_})
        if (f) DeleteObject(f);
    // A class can be unregistered once no window of it is left, hence after DestroyWindow.
    UnregisterClass(platform::kHelpViewerClass, HINSTANCE());
    UnregisterClass(kPageClass, HINSTANCE());
}

// Returns false at the first thing that fails and undoes nothing itself: windows, fonts and
// classes made so far are left to the destructor.
bool HelpViewer::create() {
    WNDCLASS frame;
    frame.style = CS_HREDRAW | CS_VREDRAW;
    frame.lpfnWndProc = procedure;
    frame.cbWndExtra = sizeof(LONG_PTR);
    frame.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    frame.hbrBackground = HBRUSH(GetStockObject(LTGRAY_BRUSH));
    frame.lpszClassName = platform::kHelpViewerClass;
    // The page class takes over the frame's procedure, extra bytes and cursor, and differs in
    // style, background and name.
    WNDCLASS page = frame;
    page.style = CS_DBLCLKS;
    page.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    page.lpszClassName = kPageClass;
    if (!RegisterClass(&frame) || !RegisterClass(&page)) return false;

    // On a screen of 1024 by 768 this gives 682 by 576, placed at 171, 96. The window is created
    // hidden; handle shows it.
    const int w = ScreenWidth() * 2 / 3, h = ScreenHeight() * 3 / 4;
    if (!makeWindow(platform::kHelpViewerClass, "Quillery Help", WS_OVERLAPPEDWINDOW, (ScreenWidth() - w) / 2,
                    (ScreenHeight() - h) / 2, w, h, HWND()))
        return false;

    // The context is needed just to turn 10 points into pixels; the title is half as large again,
    // 15 for a text height of 10.
    HDC dc = GetDC(window_);
    const int textHeight = PointsToPixels(dc, 10);
    ReleaseDC(window_, dc);
    textFont_ = CreateAppFont(textHeight, "MS Sans Serif", 0);
    titleFont_ = CreateAppFont(textHeight * 3 / 2, "MS Sans Serif", kFontBold);
    fixedFont_ = CreateAppFont(textHeight, "Courier", kFontFixedPitch);

    // The position and size given here are placeholders, which layoutControls replaces.
    auto child = [&](const char* cls, const char* text, DWORD style, int id) {
        HWND c = CreateWindow(cls, text, WS_CHILD | style, 0, 0, 10, 10, window_, HMENU(static_cast<WORD>(id)),
                              HINSTANCE(), nullptr);
        return c;
    };
    contentsButton_ = child("BUTTON", "&Contents", WS_VISIBLE | BS_PUSHBUTTON, kContents);
    indexButton_ = child("BUTTON", "&Index", WS_VISIBLE | BS_PUSHBUTTON, kIndex);
    backButton_ = child("BUTTON", "&Back", WS_VISIBLE | BS_PUSHBUTTON, kBack);
    // Not kept in a member: layoutControls finds the label by its id.
    child("STATIC", "Find:", WS_VISIBLE | SS_RIGHT, kFindLabel);
    findField_ = child("EDIT", "", WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, kFind);
    status_ = child("STATIC", "", WS_VISIBLE | SS_LEFT, kStatus);
    // The index field and list lack WS_VISIBLE, so they stay hidden until showPlace shows an
    // index.
    indexField_ = child("EDIT", "", WS_BORDER | ES_AUTOHSCROLL, kIndexField);
    indexList_ = child("LISTBOX", "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, kIndexList);
    auto pageWindow = std::make_unique<PageWindow>(*this);
    page_ = pageWindow->make(window_);
    // If the window could not be made, the unique_ptr still owns the object and deletes it on
    // return.
    if (page_) pageWindow.release();  // the page window has it now
    if (!contentsButton_ || !indexButton_ || !backButton_ || !findField_ || !status_ || !indexField_ ||
        !indexList_ || !page_)
        return false;
    // Subclassed so that their keys pass through controlProcedure first. The label and status line
    // take no focus and need none of this.
    for (HWND c : {contentsButton_, indexButton_, backButton_, findField_, indexField_, indexList_})
        subclasses_.push_back(std::make_unique<WindowSubclass>(controlProcedure, c));
    // Done before the profile is applied: without a usable entry there, no size message may follow
    // to place the controls.
    layoutControls();
    placement_.placeFromProfile(window_, true);
    return true;
}

HFONT HelpViewer::font(HelpPage::Style style) const {
    switch (style) {
    case HelpPage::Style::Title: return titleFont_;
    case HelpPage::Style::Fixed: return fixedFont_;
    case HelpPage::Style::Text: break;
    }
    return textFont_;
}

// ---- what is shown ----

HelpViewer::View HelpViewer::view() const {
    // A message, a document or a manual page counts as View::Topic too; the index is the one view
    // without a laid-out page.
    if (navigation_.empty()) return View::None;
    return navigation_.current().kind == Kind::Index ? View::Index : View::Topic;
}

std::string HelpViewer::shownTitle() const {
    const HelpTopic* t = navigation_.currentTopic();
    return t ? t->title : std::string();
}

std::optional<std::uint32_t> HelpViewer::shownTopic() const {
    // A page of its own has no topic number, although shownTitle does give its title.
    if (navigation_.empty() || navigation_.current().kind != Kind::Topic) return std::nullopt;
    return navigation_.current().topic;
}

std::string HelpViewer::indexField() const { return windowText(indexField_); }

std::string HelpViewer::indexSelection() const {
    // A negative answer means that nothing is selected.
    LRESULT i = SendMessage(indexList_, LB_GETCURSEL, 0, 0);
    if (i < 0) return {};
    // Must hold the longest keyword and its ending zero; kMaxName puts that at 256.
    char buffer[300] = {};
    SendMessage(indexList_, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

int HelpViewer::scrollTop() const { return top_; }
std::string HelpViewer::status() const { return windowText(status_); }

std::string HelpViewer::foundLine() const { return found_ ? layout_.lines()[found_->line].text : std::string(); }

std::optional<POINT> HelpViewer::linkPoint(std::size_t n) const {
    const std::optional<std::size_t> piece = layout_.linkPiece(static_cast<int>(n));
    if (!piece) return std::nullopt;
    const HelpPage::Piece& p = layout_.pieces()[*piece];
    // The middle of the piece, from page to window coordinates: y 200 and height 16 with top_ at
    // 150 give 58.
    POINT pt{p.x + p.w / 2, p.y - top_ + p.h / 2};
    ClientToScreen(page_, &pt);
    return pt;
}

std::string HelpViewer::pageText() const { return layout_.text(); }

// ---- requests ----

const HelpFile* HelpViewer::load(const std::string& path) {
    HelpFile::Problem problem;
    if (const HelpFile* help = navigation_.load(path, problem)) return help;
    // The failure becomes a page in the history, so on null the caller has only to stop.
    showMessage(messageFor(problem.error), path, std::to_string(problem.line));
    return nullptr;
}

// Picks the file, turns the request into a place or a message page, and brings the window forward
// whatever the outcome. Text and manual pages become pages of their own; other requests need the
// help file loaded first.
void HelpViewer::handle(const platform::HelpRequest& request) {
    using RequestKind = platform::HelpRequest::Kind;
    if (!window_) return;
    // Not forced: a window the user has moved stays there unless the profile entry has changed
    // since.
    placement_.placeFromProfile(window_, false);
    setStatus({});
    const std::string file = request.kind == RequestKind::HelpOnHelp ? helpOnHelpFile_ : request.file;
    if (request.kind == RequestKind::Text) {
        // A page of its own: a document has no contents or index to go to.
        auto page = std::make_shared<HelpTopic>();
        HelpFile::Problem problem;
        if (TextDocument::read(file, *page, problem))
            go(HelpPlace{Kind::Page, {}, 0, {}, page, 0});
        else
            showMessage(messageFor(problem.error), file, std::to_string(problem.line));
    } else if (HelpNavigation::isManFile(file)) {
        // "man:3" leaves "3"; "man:" leaves an empty section, which gets its own message below
        // when no page is found.
        const std::string section = file.substr(4);
        // A manual has no contents or topic numbers, so it can answer keyword requests alone.
        if (request.kind != RequestKind::Key && request.kind != RequestKind::PartialKey) {
            showMessage(30);
        } else {
            RECT r;
            GetClientRect(page_, &r);
            HDC dc = GetDC(page_);
            HGDIOBJ old = SelectObject(dc, fixedFont_);
            TEXTMETRIC tm;
            GetTextMetrics(dc, &tm);
            SelectObject(dc, old);
            ReleaseDC(page_, dc);
            // The page is formatted to the window's width in the fixed font: (660 - 20) / 8 gives
            // 80 columns. The max guards the division against a width of 0.
            const int columns = (r.right - 2 * kMargin) / std::max(1, tm.tmAveCharWidth);
            auto page = std::make_shared<HelpTopic>();
            std::string name = ManPage::nameOf(request.key);
            switch (ManPage::show(section, request.key, columns, *page)) {
            // The place keeps the "man:" name as its file, but inHelpFile refuses such names, so
            // Contents and Index are disabled.
            case ManPage::Status::Shown: go(HelpPlace{Kind::Page, file, 0, {}, page, 0}); break;
            case ManPage::Status::BadName: showMessage(22, request.key); break;
            case ManPage::Status::BadSection: showMessage(23, section); break;
            case ManPage::Status::NoMan: showMessage(24); break;
            case ManPage::Status::NoPage:
                if (section.empty())
                    showMessage(26, name);
                else
                    showMessage(25, name, section);
                break;
            case ManPage::Status::TooSlow: showMessage(27, name); break;
            }
        }
    } else if (const HelpFile* help = load(file)) {
        switch (request.kind) {
        case RequestKind::Text:  // shown above
        // The help-on-help file was already chosen above, so what remains is to show its contents.
        case RequestKind::HelpOnHelp:
        case RequestKind::Contents: go(HelpPlace{Kind::Topic, file, help->contents().number, {}, nullptr, 0}); break;
        case RequestKind::Context:
            // Looked up before going, so an unknown number gives a message rather than an empty
            // page.
            if (help->topic(request.context))
                go(HelpPlace{Kind::Topic, file, request.context, {}, nullptr, 0});
            else
                showMessage(20, file, std::to_string(request.context));
            break;
        case RequestKind::Key:
            // Without an exact match the index opens with the key in its field, near where the
            // keyword would stand.
            if (const HelpFile::IndexEntry* e = help->exactly(request.key))
                openKeyword(file, *e);
            else
                go(HelpPlace{Kind::Index, file, 0, request.key, nullptr, 0});
            break;
        case RequestKind::PartialKey:
            // Goes straight to a topic when the matching keywords lead to just one. An empty key
            // gives none, and so opens the index.
            if (std::optional<std::uint32_t> topic = HelpNavigation::onlyTopic(*help, request.key))
                go(HelpPlace{Kind::Topic, file, *topic, {}, nullptr, 0});
            else
                go(HelpPlace{Kind::Index, file, 0, request.key, nullptr, 0});
            break;
        }
    }
    ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOWNORMAL);
    BringWindowToTop(window_);
    SetActiveWindow(window_);
    // Comes last, as the focus depends on which view the request ended in.
    SetFocus(view() == View::Index ? indexField_ : page_);
}

// Callers pass empty strings for arguments the message does not use.
std::string HelpViewer::messageText(int number, const std::string& first, const std::string& second) const {
    std::string raw, out;
    messages_.fetchText(kModule, number, raw);
    const MessageArg args[] = {MessageArg(first), MessageArg(second)};
    expandMessage(raw, args, out, MessageCatalog::kMaxExpanded);
    return out;
}

void HelpViewer::showMessage(int number, const std::string& first, const std::string& second) {
    auto page = std::make_shared<HelpTopic>();
    page->title = messageText(40, {}, {});
    std::string text = messageText(number, first, second);
    std::size_t at = 0;
    // With "a\nb" the starts are 0 and 2, then 4 ends the loop. The <= lets an empty text still
    // give one empty paragraph.
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        HelpParagraph p;
        p.spans.push_back(HelpSpan{text.substr(at, end - at), HelpSpan::Link::None, 0, {}});
        page->paragraphs.push_back(std::move(p));
        at = end + 1;
    }
    // The file still open stays reachable through Contents and Index.
    std::string file = navigation_.empty() ? std::string() : navigation_.current().file;
    go(HelpPlace{Kind::Page, file, 0, {}, page, 0});
}

void HelpViewer::go(HelpPlace place) {
    // top_ still belongs to the place being left, so it must be handed over before showPlace
    // changes it.
    navigation_.go(std::move(place), top_);
    showPlace();
}

void HelpViewer::back() {
    // showPlace scrolls to the offset kept when that place was left.
    if (navigation_.back()) showPlace();
}

void HelpViewer::showIndex(const std::string& field) {
    // Index places are made for loaded files alone; fillIndex relies on this.
    if (!navigation_.inHelpFile()) return;
    go(HelpPlace{Kind::Index, navigation_.current().file, 0, field, nullptr, 0});
}

void HelpViewer::openKeyword(const std::string& file, const HelpFile::IndexEntry& entry) {
    const HelpFile* help = navigation_.loaded(file);
    if (!help) return;
    // One topic opens directly; several give a page that lists them as links.
    if (entry.topics.size() == 1) {
        go(HelpPlace{Kind::Topic, file, entry.topics[0], {}, nullptr, 0});
        return;
    }
    auto page = HelpNavigation::keywordPage(*help, entry, messageText(41, entry.keyword, {}));
    // The page keeps the file's name, which followLink needs to find the topics its links name.
    go(HelpPlace{Kind::Page, file, 0, {}, std::move(page), 0});
}

void HelpViewer::followLink(std::size_t index) {
    // Copied: going elsewhere lays the page out anew.
    const HelpPage::Piece p = layout_.pieces()[index];
    // A copy, since current() refers into the history, which go changes.
    const std::string file = navigation_.current().file;
    const HelpFile* help = navigation_.loaded(file);
    if (!help) return;
    // Checked again because the file may have been reloaded since the page was laid out; a link
    // whose target is gone does nothing.
    if (p.link == HelpSpan::Link::Topic && help->topic(p.topic)) {
        go(HelpPlace{Kind::Topic, file, p.topic, {}, nullptr, 0});
    } else if (p.link == HelpSpan::Link::Keyword) {
        if (const HelpFile::IndexEntry* e = help->exactly(p.keyword)) openKeyword(file, *e);
    }
}

void HelpViewer::openIndexSelection() {
    if (navigation_.empty() || navigation_.current().kind != Kind::Index) return;
    const std::string file = navigation_.current().file;
    LRESULT i = SendMessage(indexList_, LB_GETCURSEL, 0, 0);
    const HelpFile* help = navigation_.loaded(file);
    if (i < 0 || !help) return;
    const auto& index = help->index();
    // The list's row number is used as a position in the file's index. The rows were added in that
    // order and the list does not sort, but a reloaded file may have fewer entries.
    if (static_cast<std::size_t>(i) >= index.size()) return;
    // Saved in the place about to be left, so that Back shows the field as the user typed it.
    navigation_.current().field = windowText(indexField_);
    openKeyword(file, index[static_cast<std::size_t>(i)]);
}

// The current place must be an index whose file has been loaded: the pointer is used without a
// test.
void HelpViewer::fillIndex() {
    const HelpPlace& p = navigation_.current();
    const HelpFile& help = *navigation_.loaded(p.file);
    // Setting the field's text sends EN_CHANGE; the flag keeps WM_COMMAND from treating that as
    // typing.
    fillingIndex_ = true;
    SendMessage(indexList_, LB_RESETCONTENT, 0, 0);
    for (const HelpFile::IndexEntry& e : help.index())
        SendMessage(indexList_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.keyword.c_str()));
    SetWindowText(indexField_, p.field.c_str());
    fillingIndex_ = false;
    // The first keyword not before the field is selected even if it does not begin with it: among
    // Back, Find and Scroll, "g" selects Scroll. Past the last keyword nothing is selected.
    std::size_t at = help.indexPosition(p.field);
    if (!p.field.empty() && help.matching(p.field).empty()) setStatus(messageText(21, p.field, {}));
    if (at < help.index().size()) {
        SendMessage(indexList_, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessage(indexList_, LB_SETTOPINDEX, static_cast<WPARAM>(at), 0);
    }
}

// Brings the window in line with the current place. It changes no history, so both go and back can
// end here.
void HelpViewer::showPlace() {
    const HelpPlace& p = navigation_.current();
    const bool index = p.kind == Kind::Index;
    const bool fileShown = navigation_.inHelpFile();
    ShowWindow(page_, index ? SW_HIDE : SW_SHOW);
    ShowWindow(indexField_, index ? SW_SHOW : SW_HIDE);
    ShowWindow(indexList_, index ? SW_SHOW : SW_HIDE);
    // The first place has nothing before it.
    EnableWindow(backButton_, navigation_.depth() > 1);
    EnableWindow(contentsButton_, fileShown);
    EnableWindow(indexButton_, fileShown);
    // The found place and the focused link are positions in the old layout, so they are dropped
    // before a new one is made.
    found_.reset();
    focusedLink_ = -1;
    if (index) {
        fillIndex();
        SetWindowText(window_, "Quillery Help: Index");
        // The focus moves only if the control being hidden had it, so someone typing in the Find
        // field is not interrupted.
        if (GetFocus() == page_) SetFocus(indexField_);
        // layout_ and top_ still describe the last page while the index is shown; findNext checks
        // the view before it searches them.
        return;
    }
    if (GetFocus() == indexField_ || GetFocus() == indexList_) SetFocus(page_);
    std::string title = shownTitle();
    SetWindowText(window_, ("Quillery Help: " + title).c_str());
    // Must come before scrollTo, which limits the offset by the new content height.
    layoutPage();
    scrollTo(p.top);
    InvalidateRect(page_, nullptr, TRUE);
}

// ---- layout and painting ----

void HelpViewer::layoutControls() {
    RECT r;
    GetClientRect(window_, &r);
    // The lower limits keep the controls usable when the system font reports very small sizes.
    const int ch = std::max<int>(CharHeight(), 12), cw = std::max<int>(CharWidth(), 6);
    const int bh = ch + 8;
    int bar = bh + 8;
    int x = 4;
    for (HWND b : {contentsButton_, indexButton_, backButton_}) {
        MoveWindow(b, x, 4, 10 * cw, bh, TRUE);
        x += 10 * cw + 4;
    }
    // A narrow window (help beside a dialog) puts Find on a row of its own
    // rather than cut the field off.
    int row = 4;
    // With ch 16 and cw 8 the buttons end at x 256 and Find needs 48 + 4 + 96 + 4 = 152, so a
    // window under 408 wide uses the second row: row becomes 32 and bar grows from 32 to 60.
    if (static_cast<int>(r.right) - x < 6 * cw + 4 + kFindChars * cw + 4) {
        x = 4;
        row = bh + 8;
        bar += bh + 4;
    }
    MoveWindow(GetDlgItem(window_, kFindLabel), x, row + 4, 6 * cw, ch, TRUE);
    x += 6 * cw + 4;
    // Between 12 and 20 letters wide; the lower limit holds even where the window is narrower.
    const int findWidth = std::clamp(static_cast<int>(r.right) - x - 4, kFindChars * cw, 20 * cw);
    MoveWindow(findField_, x, row, findWidth, bh, TRUE);
    x += findWidth + 8;
    // A narrow window could make the remaining width negative, hence the max here and below.
    MoveWindow(status_, x, row + 4, std::max(0, static_cast<int>(r.right) - x - 4), ch, TRUE);
    const int pageHeight = std::max(0, static_cast<int>(r.bottom) - bar);
    // The page and the index controls share the area under the bar; showPlace decides which of
    // them is visible.
    MoveWindow(page_, 0, bar, r.right, pageHeight, TRUE);
    MoveWindow(indexField_, kMargin, bar + 4, std::max(0, static_cast<int>(r.right) - 2 * kMargin), bh, TRUE);
    // The list starts bh + 10 below the bar and is pageHeight - bh - 18 high, so it ends 8 pixels
    // above the bottom.
    MoveWindow(indexList_, kMargin, bar + bh + 10, std::max(0, static_cast<int>(r.right) - 2 * kMargin),
               std::max(0, pageHeight - bh - 18), TRUE);
}

void HelpViewer::layoutPage() {
    RECT r;
    GetClientRect(page_, &r);
    {
        // The inner scope gives the window's context back before the scroll bar is touched.
        PageMeasure measure(*this, page_);
        // The topic may be null, for instance when a reloaded file no longer holds its number; the
        // page is then empty and two margins high.
        layout_.layout(navigation_.currentTopic(), static_cast<int>(r.right), measure);
    }
    // Content 900 high in a window of 300 scrolls from 0 to 600; content that fits gives 0.
    const int maxTop = std::max(0, layout_.contentHeight() - static_cast<int>(r.bottom));
    SetScrollRange(page_, SB_VERT, 0, maxTop, TRUE);
}

void HelpViewer::scrollTo(int top) {
    RECT r;
    GetClientRect(page_, &r);
    const int maxTop = std::max(0, layout_.contentHeight() - static_cast<int>(r.bottom));
    // Clamped here, so callers may pass any offset, such as the whole content height to reach the
    // end.
    top_ = std::clamp(top, 0, maxTop);
    SetScrollPos(page_, SB_VERT, top_, TRUE);
    InvalidateRect(page_, nullptr, TRUE);
}

// Draws the visible part of layout_ and changes no state, so anything that alters the page has to
// invalidate the window itself.
void HelpViewer::paintPage(HDC dc) {
    RECT r;
    GetClientRect(page_, &r);
    // Fills the whole area, because WM_ERASEBKGND leaves the background alone.
    FillRect(dc, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    HBRUSH highlight = CreateSolidBrush(RGB(255, 255, 0));
    HPEN linkPen = CreatePen(PS_SOLID, 1, RGB(0, 0, 160));
    HGDIOBJ oldFont = SelectObject(dc, textFont_);
    HGDIOBJ oldPen = SelectObject(dc, linkPen);
    const std::vector<HelpPage::Line>& lines = layout_.lines();
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const HelpPage::Line& line = lines[li];
        // Lines wholly above or below the window are skipped.
        if (line.y + line.h - top_ < 0 || line.y - top_ > r.bottom) continue;
        for (std::size_t k = 0; k < line.count; ++k) {
            const HelpPage::Piece& p = layout_.pieces()[line.first + k];
            SelectObject(dc, font(p.style));
            const int y = p.y - top_;
            if (found_ && found_->line == li) {
                const std::size_t from = line.offsets[k], to = from + p.text.size();
                // The part of the found text within this piece. For "window " at offset 5 and a
                // find at 7 of length 3, a is 7 and b is 10: the first 2 and the first 5 letters
                // are measured, and the strip lies between. A find over several pieces is marked
                // in each of them.
                const std::size_t a = std::max(from, found_->start), b = std::min(to, found_->start + found_->length);
                if (a < b) {
                    SIZE sa{}, sb{};
                    GetTextExtentPoint(dc, p.text.c_str(), static_cast<int>(a - from), &sa);
                    GetTextExtentPoint(dc, p.text.c_str(), static_cast<int>(b - from), &sb);
                    RECT h{p.x + sa.cx, y, p.x + sb.cx, y + p.h};
                    // Filled before the text is drawn; the transparent background mode then leaves
                    // the colour showing behind the letters.
                    FillRect(dc, &h, highlight);
                }
            }
            SetTextColor(dc, p.link == HelpSpan::Link::None ? RGB(0, 0, 0) : RGB(0, 0, 160));
            TextOut(dc, p.x, y, p.text.c_str(), static_cast<int>(p.text.size()));
            if (p.link != HelpSpan::Link::None) {
                MoveTo(dc, p.x, y + p.h - 2);
                LineTo(dc, p.x + p.w, y + p.h - 2);
                // All pieces of a wrapped link carry the same number, so each of them is framed.
                if (p.linkNumber == focusedLink_) {
                    RECT f{p.x - 1, y, p.x + p.w + 1, y + p.h};
                    FrameRect(dc, &f, HBRUSH(GetStockObject(BLACK_BRUSH)));
                }
            }
        }
    }
    // The pen must be out of the context before it can be deleted.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
    DeleteObject(linkPen);
    DeleteObject(highlight);
}

void HelpViewer::setStatus(const std::string& text) { SetWindowText(status_, text.c_str()); }

void HelpViewer::moveLinkFocus(int step) {
    const int count = layout_.linkCount();
    if (count == 0) return;
    // With no link focused, forward starts at the first and backward at the last. Adding count
    // keeps the remainder from going negative: of 3 links, 0 and step -1 give 2.
    focusedLink_ = focusedLink_ < 0 ? (step > 0 ? 0 : count - 1) : (focusedLink_ + step + count) % count;
    if (std::optional<std::size_t> piece = layout_.linkPiece(focusedLink_)) {
        const HelpPage::Piece& p = layout_.pieces()[*piece];
        RECT r;
        GetClientRect(page_, &r);
        // A link out of view is brought to about a third of the way down, so some text before it
        // shows too.
        if (p.y < top_ || p.y + p.h > top_ + r.bottom) scrollTo(p.y - r.bottom / 3);
    }
    InvalidateRect(page_, nullptr, TRUE);
}

// ---- find ----

void HelpViewer::findNext(const std::string& text) {
    // Searches the rest of this page, then the file's other topics, then this page from its start,
    // and reports in the status line when all of that fails.
    if (text.empty() || navigation_.empty()) return;
    setStatus({});
    std::size_t startLine = 0, startAt = 0;
    if (found_) {
        startLine = found_->line;
        // One past the start of the last find, so that it is not found again; a find that overlaps
        // it still counts.
        startAt = found_->start + 1;
    }
    auto searchLines = [&](std::size_t fromLine, std::size_t fromAt) {
        std::optional<HelpPage::Found> found = layout_.find(text, fromLine, fromAt);
        if (!found) return false;
        // Changed on success alone: after a failure the old mark is still there for the test at
        // the end.
        found_ = found;
        RECT r;
        GetClientRect(page_, &r);
        const HelpPage::Line& line = layout_.lines()[found->line];
        if (line.y < top_ || line.y + line.h > top_ + r.bottom) scrollTo(line.y - r.bottom / 3);
        InvalidateRect(page_, nullptr, TRUE);
        return true;
    };
    // Skipped for the index, whose view does not use layout_.
    if (view() == View::Topic && searchLines(startLine, startAt)) return;
    // On through the file's other topics, in file order, coming round to the start.
    if (std::optional<std::uint32_t> topic = navigation_.nextTopicHolding(text)) {
        go(HelpPlace{Kind::Topic, navigation_.current().file, *topic, {}, nullptr, 0});
        // go has cleared the old mark and laid out the new topic, so this search starts at its
        // top.
        searchLines(0, 0);
        return;
    }
    if (view() == View::Topic && found_) {
        // Without an earlier find the first search already covered the whole page, so coming round
        // is worth trying only after one.
        found_.reset();
        if (searchLines(0, 0)) return;  // only found where we were: come round to the first
    }
    setStatus(messageText(28, text, {}));
}

// ---- messages ----

bool HelpViewer::commonKey(HWND from, UINT message, WPARAM wParam) {
    const bool control = GetKeyState(VK_CONTROL) < 0;
    if (message == WM_SYSKEYDOWN) {
        // Alt+Left, and the buttons' letters.
        switch (wParam) {
        case VK_LEFT:
        case 'B': back(); return true;
        // Sent as if the button had been clicked, so key and mouse take the same path through
        // WM_COMMAND.
        case 'C': SendMessage(window_, WM_COMMAND, kContents, MAKELPARAM(0, BN_CLICKED)); return true;
        case 'I': SendMessage(window_, WM_COMMAND, kIndex, MAKELPARAM(0, BN_CLICKED)); return true;
        default: return false;
        }
    }
    if (message != WM_KEYDOWN) return false;
    switch (wParam) {
    case VK_ESCAPE:
        // Esc first leaves the Find field; anywhere else it closes the window. The close is
        // posted, so the window is not destroyed while one of its controls is still handling the
        // key.
        if (from == findField_)
            SetFocus(view() == View::Index ? indexField_ : page_);
        else
            PostMessage(window_, WM_CLOSE, 0, 0);
        return true;
    case 'F':
        // Without Ctrl this is an ordinary letter for the field.
        if (!control) return false;
        SetFocus(findField_);
        // Selects the old text, so that typing replaces it.
        SendMessage(findField_, EM_SETSEL, 0, MAKELPARAM(0, 0xFFFF));
        return true;
    case VK_F3: findNext(windowText(findField_)); return true;
    case VK_RETURN:
        if (from == findField_) {
            findNext(windowText(findField_));
            return true;
        }
        if (from == indexField_ || from == indexList_) {
            openIndexSelection();
            return true;
        }
        // Enter on the page is left to pageMessage, which follows the focused link.
        return false;
    default: return false;
    }
}

LRESULT CALLBACK HelpViewer::controlProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // A static procedure shared by the subclassed controls; the viewer is reached through the
    // control's parent.
    auto* viewer = attached<HelpViewer>(GetParent(hwnd));
    if (!viewer) return DefWindowProc(hwnd, message, wParam, lParam);
    if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && viewer->commonKey(hwnd, message, wParam)) return 0;
    // The characters of the keys taken above must not reach the field.
    if (message == WM_CHAR && (wParam == 27 || wParam == '\r' || wParam == 6)) return 0;
    if (message == WM_KEYDOWN && hwnd == viewer->indexField_ && (wParam == VK_UP || wParam == VK_DOWN)) {
        // The arrows move the list's selection while typing in the field.
        LRESULT i = SendMessage(viewer->indexList_, LB_GETCURSEL, 0, 0);
        LRESULT count = SendMessage(viewer->indexList_, LB_GETCOUNT, 0, 0);
        // With nothing selected i is -1, so Down gives 0 and Up, at -2, is clamped to 0. The inner
        // max keeps the range valid for an empty list.
        i = std::clamp<LRESULT>(i + (wParam == VK_UP ? -1 : 1), 0, std::max<LRESULT>(0, count - 1));
        SendMessage(viewer->indexList_, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        return 0;
    }
    for (const auto& s : viewer->subclasses_)
        if (s->window() == hwnd) return s->callPrevious(message, wParam, lParam);
    // Reached once the subclass objects have been cleared, as during WM_DESTROY.
    return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT HelpViewer::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
    case WM_MOVE:
        // Size messages also arrive while the frame is being created, before there are controls to
        // place.
        if (message == WM_SIZE && page_) {
            layoutControls();
            if (view() == View::Topic) {
                // A new width changes where lines break. The old offset is kept as far as the new
                // height allows. An index needs no layout here, since showPlace makes one when a
                // page comes back.
                layoutPage();
                scrollTo(top_);
            }
        }
        placement_.moved(window_);
        return 0;
    case WM_TIMER:
        if (wParam == HelpPlacement::kMoveTimer) placement_.remember(window_);
        return 0;
    case WM_SETFOCUS:
        // The frame itself takes no typing, so it hands the focus on.
        SetFocus(view() == View::Index ? indexField_ : page_);
        return 0;
    case WM_CTLCOLOR:
        // The label and the status line sit on the bar's own gray.
        if (HIWORD(static_cast<DWORD>(lParam)) == CTLCOLOR_STATIC) {
            SetBkMode(HDC(wParam), TRANSPARENT);
            return HBRUSH(GetStockObject(LTGRAY_BRUSH)).value;
        }
        return DefWindowProc(window_, message, wParam, lParam);
    case WM_COMMAND: {
        // The 16-bit message layout: the id is in wParam, the notification code in the high word
        // of lParam.
        const WORD id = static_cast<WORD>(wParam);
        const WORD code = HIWORD(static_cast<DWORD>(lParam));
        if (id == kContents && code == BN_CLICKED) {
            if (const HelpFile* help = navigation_.empty() ? nullptr : navigation_.loaded(navigation_.current().file)) {
                const std::string file = navigation_.current().file;
                go(HelpPlace{Kind::Topic, file, help->contents().number, {}, nullptr, 0});
                SetFocus(page_);
            }
        } else if (id == kIndex && code == BN_CLICKED) {
            showIndex({});
            SetFocus(indexField_);
        } else if (id == kBack && code == BN_CLICKED) {
            back();
            // Back may lead from a page to an index or the other way, so the focus is chosen anew.
            SetFocus(view() == View::Index ? indexField_ : page_);
        } else if (id == kIndexField && code == EN_CHANGE && !fillingIndex_ && view() == View::Index) {
            const HelpFile& help = *navigation_.loaded(navigation_.current().file);
            std::string field = windowText(indexField_);
            std::size_t at = help.indexPosition(field);
            // An empty text clears the message as soon as a keyword matches again.
            setStatus(!field.empty() && help.matching(field).empty() ? messageText(21, field, {}) : std::string());
            if (at < help.index().size()) {
                SendMessage(indexList_, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
                SendMessage(indexList_, LB_SETTOPINDEX, static_cast<WPARAM>(at), 0);
            }
        } else if (id == kIndexList && code == LBN_DBLCLK) {
            openIndexSelection();
        }
        return 0;
    }
    case platform::kHelpRequestMessage: {
        platform::HelpRequestDrop drop;
        platform::HelpRequest request;
        std::string why;
        // lParam holds the number under which the request was left. The range is tested before the
        // cast, which would otherwise turn 0x100000001 into 1.
        if (lParam > 0 && lParam <= 0x7FFFFFFF && drop.take(static_cast<std::uint32_t>(lParam), request, why))
            handle(request);
        else
            setStatus(messageText(29, {}, {}));
        return 0;
    }
    case WM_CLOSE: DestroyWindow(window_); return 0;
    case WM_DESTROY:
        // The timer dies with the window, so a move still waiting is written now.
        if (placement_.waiting()) placement_.remember(window_);
        // The children are destroyed after this message, so the controls still exist when their
        // subclassing is taken off.
        subclasses_.clear();
        // The handle may be given to another window later: the viewer
        // forgets it once this returns.
        if (quitOnClose_) PostQuitMessage(0);
        return 0;
    default: return DefWindowProc(window_, message, wParam, lParam);
    }
}

LRESULT HelpViewer::pageMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    RECT r;
    GetClientRect(page, &r);
    // One scrolling step, at least 12 pixels.
    const int line = std::max(CharHeight(), std::int16_t(12));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(page, &ps);
        paintPage(dc);
        EndPaint(page, &ps);
        return 0;
    }
    // Says that the background is done; paintPage fills it, and erasing here as well would
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: {
        SetFocus(page);
        // The casts to short keep the sign of a coordinate. Adding top_ below turns the window's y
        // into the page's y, as linkAt expects.
        const int x = static_cast<short>(LOWORD(static_cast<DWORD>(lParam)));
        const int y = static_cast<short>(HIWORD(static_cast<DWORD>(lParam))) + top_;
        if (std::optional<std::size_t> link = layout_.linkAt(x, y)) followLink(*link);
        return 0;
    }
    case WM_VSCROLL:
        switch (wParam) {
        case SB_LINEUP: scrollTo(top_ - line); break;
        case SB_LINEDOWN: scrollTo(top_ + line); break;
        // A page step is one line less than the window, so a line stays in view for the reader to
        // go on from.
        case SB_PAGEUP: scrollTo(top_ - r.bottom + line); break;
        case SB_PAGEDOWN: scrollTo(top_ + r.bottom - line); break;
        case SB_THUMBPOSITION:
        // The thumb's position comes in the low word of lParam, in the same units as the range
        // layoutPage set.
        case SB_THUMBTRACK: scrollTo(static_cast<short>(LOWORD(static_cast<DWORD>(lParam)))); break;
        case SB_TOP: scrollTo(0); break;
        case SB_BOTTOM: scrollTo(layout_.contentHeight()); break;
        default: break;
        }
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // The page window is not among the subclassed controls, so it has to offer its keys
        // itself.
        if (commonKey(page, message, wParam)) return 0;
        if (message == WM_KEYDOWN) {
            switch (wParam) {
            case VK_UP: scrollTo(top_ - line); return 0;
            case VK_DOWN: scrollTo(top_ + line); return 0;
            case VK_PRIOR: scrollTo(top_ - r.bottom + line); return 0;
            case VK_NEXT:
            case VK_SPACE: scrollTo(top_ + r.bottom - line); return 0;
            case VK_HOME: scrollTo(0); return 0;
            case VK_END: scrollTo(layout_.contentHeight()); return 0;
            case VK_BACK: back(); return 0;
            case VK_TAB: moveLinkFocus(GetKeyState(VK_SHIFT) < 0 ? -1 : 1); return 0;
            case VK_RETURN:
                // With no link focused the number is -1, for which linkPiece finds nothing.
                if (std::optional<std::size_t> link = layout_.linkPiece(focusedLink_)) followLink(*link);
                return 0;
            default: break;
            }
        }
        return DefWindowProc(page, message, wParam, lParam);
    default: return DefWindowProc(page, message, wParam, lParam);
    }
}
