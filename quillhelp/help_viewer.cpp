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

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>

namespace {

constexpr char kPageClass[] = "quillhelppage";
constexpr char kProfileSection[] = "Windows Help";
constexpr char kProfileKey[] = "M_WindowPosition";
constexpr char kModule[] = "HELP";
constexpr int kMargin = 10;
constexpr UINT kMoveTimer = 1;
constexpr UINT kMoveDelayMs = 400;
constexpr std::size_t kMaxHistory = 100;

enum ControlId { kContents = 101, kIndex, kBack, kFind, kStatus, kIndexField, kIndexList, kFindLabel };
// The Find field is never narrower than so many letters.
constexpr int kFindChars = 12;

// Catalogue numbers of module HELP.
int messageFor(HelpFile::Error error) {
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

char fold(char c) { return FoldCase(c); }

std::size_t findFolded(const std::string& text, const std::string& what, std::size_t from) {
    if (what.empty() || text.size() < what.size()) return std::string::npos;
    for (std::size_t i = from; i + what.size() <= text.size(); ++i) {
        std::size_t k = 0;
        while (k < what.size() && fold(text[i + k]) == fold(what[k])) ++k;
        if (k == what.size()) return i;
    }
    return std::string::npos;
}

std::string topicText(const HelpTopic& t) {
    std::string s = t.title + "\n";
    for (const HelpParagraph& p : t.paragraphs) {
        for (const HelpSpan& span : p.spans) s += span.text;
        s += "\n";
    }
    return s;
}

std::string windowText(HWND w) {
    char buffer[512] = {};
    GetWindowText(w, buffer, sizeof buffer);
    return buffer;
}

bool isManFile(const std::string& file) { return file.rfind("man:", 0) == 0; }

}  // namespace

struct HelpViewer::Place {
    enum class Kind { Topic, Index, Page };
    Kind kind = Kind::Topic;
    std::string file;  // the help file it belongs to; empty for a page of its own
    std::uint32_t topic = 0;
    std::string field;  // the index's field
    std::shared_ptr<HelpTopic> page;
    int top = 0;
};

struct HelpViewer::Piece {
    int x = 0, y = 0, w = 0, h = 0;
    std::string text;
    HFONT font;
    HelpSpan::Link link = HelpSpan::Link::None;
    std::uint32_t topic = 0;
    std::string keyword;
    int linkNumber = -1;  // which link of the page, counted in reading order
};

struct HelpViewer::Line {
    int y = 0, h = 0;
    std::size_t first = 0, count = 0;
    std::string text;
    std::vector<std::size_t> offsets;  // where each piece starts in text
};

struct HelpViewer::LoadedFile {
    HelpFile help;
    struct timespec changed{};
    off_t size = 0;
};

HelpViewer::HelpViewer(MessageCatalog& messages, std::string helpOnHelpFile, bool quitOnClose)
    : messages_(messages), helpOnHelpFile_(std::move(helpOnHelpFile)), quitOnClose_(quitOnClose) {}

HelpViewer::~HelpViewer() {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    subclasses_.clear();
    for (HFONT f : {textFont_, titleFont_, fixedFont_})
        if (f) DeleteObject(f);
    UnregisterClass(platform::kHelpViewerClass, HINSTANCE());
    UnregisterClass(kPageClass, HINSTANCE());
}

bool HelpViewer::create() {
    WNDCLASS frame;
    frame.style = CS_HREDRAW | CS_VREDRAW;
    frame.lpfnWndProc = frameProcedure;
    frame.cbWndExtra = sizeof(LONG_PTR);
    frame.hCursor = LoadCursor(HINSTANCE(), IDC_ARROW);
    frame.hbrBackground = HBRUSH(GetStockObject(LTGRAY_BRUSH));
    frame.lpszClassName = platform::kHelpViewerClass;
    WNDCLASS page = frame;
    page.lpfnWndProc = pageProcedure;
    page.style = CS_DBLCLKS;
    page.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    page.lpszClassName = kPageClass;
    if (!RegisterClass(&frame) || !RegisterClass(&page)) return false;

    const int w = ScreenWidth() * 2 / 3, h = ScreenHeight() * 3 / 4;
    window_ = CreateWindow(platform::kHelpViewerClass, "Quillery Help", WS_OVERLAPPEDWINDOW,
                           (ScreenWidth() - w) / 2, (ScreenHeight() - h) / 2, w, h, HWND(), HMENU(), HINSTANCE(), this);
    if (!window_) return false;

    HDC dc = GetDC(window_);
    const int textHeight = PointsToPixels(dc, 10);
    ReleaseDC(window_, dc);
    textFont_ = CreateAppFont(textHeight, "MS Sans Serif", 0);
    titleFont_ = CreateAppFont(textHeight * 3 / 2, "MS Sans Serif", kFontBold);
    fixedFont_ = CreateAppFont(textHeight, "Courier", kFontFixedPitch);

    auto child = [&](const char* cls, const char* text, DWORD style, int id) {
        HWND c = CreateWindow(cls, text, WS_CHILD | style, 0, 0, 10, 10, window_, HMENU(static_cast<WORD>(id)),
                              HINSTANCE(), nullptr);
        return c;
    };
    contentsButton_ = child("BUTTON", "&Contents", WS_VISIBLE | BS_PUSHBUTTON, kContents);
    indexButton_ = child("BUTTON", "&Index", WS_VISIBLE | BS_PUSHBUTTON, kIndex);
    backButton_ = child("BUTTON", "&Back", WS_VISIBLE | BS_PUSHBUTTON, kBack);
    child("STATIC", "Find:", WS_VISIBLE | SS_RIGHT, kFindLabel);
    findField_ = child("EDIT", "", WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, kFind);
    status_ = child("STATIC", "", WS_VISIBLE | SS_LEFT, kStatus);
    indexField_ = child("EDIT", "", WS_BORDER | ES_AUTOHSCROLL, kIndexField);
    indexList_ = child("LISTBOX", "", WS_BORDER | WS_VSCROLL | LBS_NOTIFY, kIndexList);
    page_ = CreateWindow(kPageClass, "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 0, 0, 10, 10, window_, HMENU(WORD(100)),
                         HINSTANCE(), this);
    if (!contentsButton_ || !indexButton_ || !backButton_ || !findField_ || !status_ || !indexField_ ||
        !indexList_ || !page_)
        return false;
    for (HWND c : {contentsButton_, indexButton_, backButton_, findField_, indexField_, indexList_})
        subclasses_.push_back(std::make_unique<WindowSubclass>(controlProcedure, c));
    layoutControls();
    placeFromProfile(true);
    return true;
}

// ---- what is shown ----

HelpViewer::View HelpViewer::view() const {
    if (history_.empty()) return View::None;
    return history_.back().kind == Place::Kind::Index ? View::Index : View::Topic;
}

const HelpTopic* HelpViewer::currentTopic() const {
    if (history_.empty()) return nullptr;
    const Place& p = history_.back();
    if (p.kind == Place::Kind::Page) return p.page.get();
    if (p.kind != Place::Kind::Topic) return nullptr;
    auto it = files_.find(p.file);
    return it == files_.end() ? nullptr : it->second->help.topic(p.topic);
}

std::string HelpViewer::shownTitle() const {
    const HelpTopic* t = currentTopic();
    return t ? t->title : std::string();
}

std::optional<std::uint32_t> HelpViewer::shownTopic() const {
    if (history_.empty() || history_.back().kind != Place::Kind::Topic) return std::nullopt;
    return history_.back().topic;
}

std::string HelpViewer::indexField() const { return windowText(indexField_); }

std::string HelpViewer::indexSelection() const {
    LRESULT i = SendMessage(indexList_, LB_GETCURSEL, 0, 0);
    if (i < 0) return {};
    char buffer[300] = {};
    SendMessage(indexList_, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    return buffer;
}

int HelpViewer::scrollTop() const { return top_; }
std::string HelpViewer::status() const { return windowText(status_); }

std::string HelpViewer::foundLine() const { return foundLine_ ? lines_[*foundLine_].text : std::string(); }

std::optional<POINT> HelpViewer::linkPoint(std::size_t n) const {
    for (const Piece& p : pieces_) {
        if (p.linkNumber != static_cast<int>(n)) continue;
        POINT pt{p.x + p.w / 2, p.y - top_ + p.h / 2};
        ClientToScreen(page_, &pt);
        return pt;
    }
    return std::nullopt;
}

std::string HelpViewer::pageText() const {
    std::string s;
    for (const Line& l : lines_) s += l.text + "\n";
    return s;
}

// ---- requests ----

const HelpFile* HelpViewer::load(const std::string& path) {
    struct stat st{};
    HelpFile::Problem problem;
    if (stat(path.c_str(), &st) == 0) {
        auto it = files_.find(path);
        if (it != files_.end() && it->second->size == st.st_size && it->second->changed.tv_sec == st.st_mtim.tv_sec &&
            it->second->changed.tv_nsec == st.st_mtim.tv_nsec)
            return &it->second->help;
        auto loaded = std::make_unique<LoadedFile>();
        if (loaded->help.read(path, problem)) {
            loaded->changed = st.st_mtim;
            loaded->size = st.st_size;
            // Places shown from an older copy of the file stay in the history:
            // their topic numbers are looked up again in the new one.
            files_[path] = std::move(loaded);
            return &files_[path]->help;
        }
    } else {
        problem.error = HelpFile::Error::Unreadable;
    }
    showMessage(messageFor(problem.error), path, std::to_string(problem.line));
    return nullptr;
}

void HelpViewer::handle(const platform::HelpRequest& request) {
    using Kind = platform::HelpRequest::Kind;
    if (!window_) return;
    placeFromProfile(false);
    setStatus({});
    const std::string file = request.kind == Kind::HelpOnHelp ? helpOnHelpFile_ : request.file;
    if (request.kind == Kind::Text) {
        // A page of its own: a document has no contents or index to go to.
        auto page = std::make_shared<HelpTopic>();
        HelpFile::Problem problem;
        if (TextDocument::read(file, *page, problem))
            go(Place{Place::Kind::Page, {}, 0, {}, page, 0});
        else
            showMessage(messageFor(problem.error), file, std::to_string(problem.line));
    } else if (isManFile(file)) {
        const std::string section = file.substr(4);
        if (request.kind != Kind::Key && request.kind != Kind::PartialKey) {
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
            const int columns = (r.right - 2 * kMargin) / std::max(1, tm.tmAveCharWidth);
            auto page = std::make_shared<HelpTopic>();
            std::string name = ManPage::nameOf(request.key);
            switch (ManPage::show(section, request.key, columns, *page)) {
            case ManPage::Status::Shown: go(Place{Place::Kind::Page, file, 0, {}, page, 0}); break;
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
        case Kind::Text:  // shown above
        case Kind::HelpOnHelp:
        case Kind::Contents: go(Place{Place::Kind::Topic, file, help->contents().number, {}, nullptr, 0}); break;
        case Kind::Context:
            if (help->topic(request.context))
                go(Place{Place::Kind::Topic, file, request.context, {}, nullptr, 0});
            else
                showMessage(20, file, std::to_string(request.context));
            break;
        case Kind::Key:
            if (const HelpFile::IndexEntry* e = help->exactly(request.key))
                openKeyword(file, *e);
            else
                go(Place{Place::Kind::Index, file, 0, request.key, nullptr, 0});
            break;
        case Kind::PartialKey: {
            std::set<std::uint32_t> topics;
            for (const HelpFile::IndexEntry* e : help->matching(request.key)) topics.insert(e->topics.begin(), e->topics.end());
            if (!request.key.empty() && topics.size() == 1)
                go(Place{Place::Kind::Topic, file, *topics.begin(), {}, nullptr, 0});
            else
                go(Place{Place::Kind::Index, file, 0, request.key, nullptr, 0});
            break;
        }
        }
    }
    ShowWindow(window_, IsIconic(window_) ? SW_RESTORE : SW_SHOWNORMAL);
    BringWindowToTop(window_);
    SetActiveWindow(window_);
    SetFocus(view() == View::Index ? indexField_ : page_);
}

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
    while (at <= text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        HelpParagraph p;
        p.spans.push_back(HelpSpan{text.substr(at, end - at), HelpSpan::Link::None, 0, {}});
        page->paragraphs.push_back(std::move(p));
        at = end + 1;
    }
    // The file still open stays reachable through Contents and Index.
    std::string file = history_.empty() ? std::string() : history_.back().file;
    go(Place{Place::Kind::Page, file, 0, {}, page, 0});
}

void HelpViewer::go(Place place) {
    if (!history_.empty()) history_.back().top = top_;
    history_.push_back(std::move(place));
    if (history_.size() > kMaxHistory) history_.erase(history_.begin());
    showPlace();
}

void HelpViewer::back() {
    if (history_.size() < 2) return;
    history_.pop_back();
    showPlace();
}

void HelpViewer::showIndex(const std::string& field) {
    if (history_.empty()) return;
    std::string file = history_.back().file;
    if (file.empty() || isManFile(file) || !files_.count(file)) return;
    go(Place{Place::Kind::Index, file, 0, field, nullptr, 0});
}

void HelpViewer::openKeyword(const std::string& file, const HelpFile::IndexEntry& entry) {
    const HelpFile* help = files_.count(file) ? &files_[file]->help : nullptr;
    if (!help) return;
    if (entry.topics.size() == 1) {
        go(Place{Place::Kind::Topic, file, entry.topics[0], {}, nullptr, 0});
        return;
    }
    auto page = std::make_shared<HelpTopic>();
    page->title = messageText(41, entry.keyword, {});
    for (std::uint32_t n : entry.topics) {
        const HelpTopic* t = help->topic(n);
        HelpParagraph p{HelpParagraph::Kind::Bullet, {}};
        p.spans.push_back(HelpSpan{t ? t->title : std::to_string(n), HelpSpan::Link::Topic, n, {}});
        page->paragraphs.push_back(std::move(p));
    }
    go(Place{Place::Kind::Page, file, 0, {}, page, 0});
}

void HelpViewer::followLink(std::size_t index) {
    const Piece& p = pieces_[index];
    const std::string file = history_.back().file;
    if (!files_.count(file)) return;
    const HelpFile& help = files_[file]->help;
    if (p.link == HelpSpan::Link::Topic && help.topic(p.topic)) {
        go(Place{Place::Kind::Topic, file, p.topic, {}, nullptr, 0});
    } else if (p.link == HelpSpan::Link::Keyword) {
        std::string keyword = p.keyword;
        if (const HelpFile::IndexEntry* e = help.exactly(keyword)) openKeyword(file, *e);
    }
}

void HelpViewer::openIndexSelection() {
    if (history_.empty() || history_.back().kind != Place::Kind::Index) return;
    const std::string file = history_.back().file;
    LRESULT i = SendMessage(indexList_, LB_GETCURSEL, 0, 0);
    if (i < 0 || !files_.count(file)) return;
    const auto& index = files_[file]->help.index();
    if (static_cast<std::size_t>(i) >= index.size()) return;
    history_.back().field = windowText(indexField_);
    openKeyword(file, index[static_cast<std::size_t>(i)]);
}

void HelpViewer::fillIndex() {
    const Place& p = history_.back();
    const HelpFile& help = files_[p.file]->help;
    fillingIndex_ = true;
    SendMessage(indexList_, LB_RESETCONTENT, 0, 0);
    for (const HelpFile::IndexEntry& e : help.index())
        SendMessage(indexList_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e.keyword.c_str()));
    SetWindowText(indexField_, p.field.c_str());
    fillingIndex_ = false;
    std::size_t at = help.indexPosition(p.field);
    if (!p.field.empty() && help.matching(p.field).empty()) setStatus(messageText(21, p.field, {}));
    if (at < help.index().size()) {
        SendMessage(indexList_, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
        SendMessage(indexList_, LB_SETTOPINDEX, static_cast<WPARAM>(at), 0);
    }
}

void HelpViewer::showPlace() {
    const Place& p = history_.back();
    const bool index = p.kind == Place::Kind::Index;
    const bool fileShown = !p.file.empty() && !isManFile(p.file) && files_.count(p.file);
    ShowWindow(page_, index ? SW_HIDE : SW_SHOW);
    ShowWindow(indexField_, index ? SW_SHOW : SW_HIDE);
    ShowWindow(indexList_, index ? SW_SHOW : SW_HIDE);
    EnableWindow(backButton_, history_.size() > 1);
    EnableWindow(contentsButton_, fileShown);
    EnableWindow(indexButton_, fileShown);
    foundLine_.reset();
    focusedLink_ = -1;
    if (index) {
        fillIndex();
        SetWindowText(window_, "Quillery Help: Index");
        if (GetFocus() == page_) SetFocus(indexField_);
        return;
    }
    if (GetFocus() == indexField_ || GetFocus() == indexList_) SetFocus(page_);
    std::string title = shownTitle();
    SetWindowText(window_, ("Quillery Help: " + title).c_str());
    layoutPage();
    scrollTo(p.top);
    InvalidateRect(page_, nullptr, TRUE);
}

// ---- layout and painting ----

void HelpViewer::layoutControls() {
    RECT r;
    GetClientRect(window_, &r);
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
    if (static_cast<int>(r.right) - x < 6 * cw + 4 + kFindChars * cw + 4) {
        x = 4;
        row = bh + 8;
        bar += bh + 4;
    }
    MoveWindow(GetDlgItem(window_, kFindLabel), x, row + 4, 6 * cw, ch, TRUE);
    x += 6 * cw + 4;
    const int findWidth = std::clamp(static_cast<int>(r.right) - x - 4, kFindChars * cw, 20 * cw);
    MoveWindow(findField_, x, row, findWidth, bh, TRUE);
    x += findWidth + 8;
    MoveWindow(status_, x, row + 4, std::max(0, static_cast<int>(r.right) - x - 4), ch, TRUE);
    const int pageHeight = std::max(0, static_cast<int>(r.bottom) - bar);
    MoveWindow(page_, 0, bar, r.right, pageHeight, TRUE);
    MoveWindow(indexField_, kMargin, bar + 4, std::max(0, static_cast<int>(r.right) - 2 * kMargin), bh, TRUE);
    MoveWindow(indexList_, kMargin, bar + bh + 10, std::max(0, static_cast<int>(r.right) - 2 * kMargin),
               std::max(0, pageHeight - bh - 18), TRUE);
}

void HelpViewer::layoutPage() {
    pieces_.clear();
    lines_.clear();
    const HelpTopic* topic = currentTopic();
    RECT r;
    GetClientRect(page_, &r);
    const int right = std::max(static_cast<int>(r.right) - kMargin, kMargin + 40);
    HDC dc = GetDC(page_);
    HGDIOBJ old = SelectObject(dc, textFont_);
    int y = kMargin;
    int links = 0;

    auto lineHeight = [&](HFONT font) {
        SelectObject(dc, font);
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        return tm.tmHeight + tm.tmExternalLeading;
    };
    auto width = [&](const std::string& s) {
        SIZE size{};
        GetTextExtentPoint(dc, s.c_str(), static_cast<int>(s.size()), &size);
        return static_cast<int>(size.cx);
    };
    auto endLine = [&](int h) {
        Line line;
        line.y = y;
        line.h = h;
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
    auto flow = [&](const std::vector<HelpSpan>& spans, HFONT font, int indent, bool wrap) {
        const int h = lineHeight(font);
        int x = indent;
        for (const HelpSpan& span : spans) {
            const int linkNumber = span.link == HelpSpan::Link::None ? -1 : links++;
            std::size_t i = 0;
            while (i < span.text.size()) {
                std::size_t wordEnd = span.text.find(' ', i);
                if (!wrap || wordEnd == std::string::npos) wordEnd = span.text.size();
                std::size_t end = wrap ? span.text.find_first_not_of(' ', wordEnd) : span.text.size();
                if (end == std::string::npos) end = span.text.size();
                std::string word = span.text.substr(i, wordEnd - i);
                std::string token = span.text.substr(i, end - i);
                const int w = width(word);
                // A link is underlined across its blanks, up to its last word.
                const int underline = span.link != HelpSpan::Link::None && end < span.text.size() ? width(token) : w;
                if (wrap && x > indent && x + w > right) {
                    endLine(h);
                    x = indent;
                }
                Piece p{x, y, underline, h, token, font, span.link, span.topic, span.keyword, linkNumber};
                x += width(token);
                pieces_.push_back(std::move(p));
                i = end;
            }
        }
        endLine(h);
    };

    if (topic) {
        flow({HelpSpan{topic->title, HelpSpan::Link::None, 0, {}}}, titleFont_, kMargin, true);
        y += lineHeight(textFont_) / 2;
        const int em = width("m");
        for (const HelpParagraph& p : topic->paragraphs) {
            switch (p.kind) {
            case HelpParagraph::Kind::Verbatim: flow(p.spans, fixedFont_, kMargin, false); break;
            case HelpParagraph::Kind::Heading:
                y += lineHeight(textFont_) / 2;
                flow(p.spans, titleFont_, kMargin, true);
                y += lineHeight(textFont_) / 3;
                break;
            case HelpParagraph::Kind::Bullet: {
                SelectObject(dc, textFont_);
                pieces_.push_back(Piece{kMargin + em / 2, y, width("-"), lineHeight(textFont_), "- ", textFont_,
                                        HelpSpan::Link::None, 0, {}, -1});
                flow(p.spans, textFont_, kMargin + 2 * em, true);
                y += lineHeight(textFont_) / 3;
                break;
            }
            case HelpParagraph::Kind::Text:
                flow(p.spans, textFont_, kMargin, true);
                y += lineHeight(textFont_) / 2;
                break;
            }
        }
    }
    SelectObject(dc, old);
    ReleaseDC(page_, dc);
    contentHeight_ = y + kMargin;
    const int maxTop = std::max(0, contentHeight_ - static_cast<int>(r.bottom));
    SetScrollRange(page_, SB_VERT, 0, maxTop, TRUE);
}

void HelpViewer::scrollTo(int top) {
    RECT r;
    GetClientRect(page_, &r);
    const int maxTop = std::max(0, contentHeight_ - static_cast<int>(r.bottom));
    top_ = std::clamp(top, 0, maxTop);
    SetScrollPos(page_, SB_VERT, top_, TRUE);
    InvalidateRect(page_, nullptr, TRUE);
}

void HelpViewer::paintPage(HDC dc) {
    RECT r;
    GetClientRect(page_, &r);
    FillRect(dc, &r, HBRUSH(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    HBRUSH highlight = CreateSolidBrush(RGB(255, 255, 0));
    HPEN linkPen = CreatePen(PS_SOLID, 1, RGB(0, 0, 160));
    HGDIOBJ oldFont = SelectObject(dc, textFont_);
    HGDIOBJ oldPen = SelectObject(dc, linkPen);
    for (std::size_t li = 0; li < lines_.size(); ++li) {
        const Line& line = lines_[li];
        if (line.y + line.h - top_ < 0 || line.y - top_ > r.bottom) continue;
        for (std::size_t k = 0; k < line.count; ++k) {
            const Piece& p = pieces_[line.first + k];
            SelectObject(dc, p.font);
            const int y = p.y - top_;
            if (foundLine_ && *foundLine_ == li) {
                const std::size_t from = line.offsets[k], to = from + p.text.size();
                const std::size_t a = std::max(from, foundStart_), b = std::min(to, foundStart_ + foundLength_);
                if (a < b) {
                    SIZE sa{}, sb{};
                    GetTextExtentPoint(dc, p.text.c_str(), static_cast<int>(a - from), &sa);
                    GetTextExtentPoint(dc, p.text.c_str(), static_cast<int>(b - from), &sb);
                    RECT h{p.x + sa.cx, y, p.x + sb.cx, y + p.h};
                    FillRect(dc, &h, highlight);
                }
            }
            SetTextColor(dc, p.link == HelpSpan::Link::None ? RGB(0, 0, 0) : RGB(0, 0, 160));
            TextOut(dc, p.x, y, p.text.c_str(), static_cast<int>(p.text.size()));
            if (p.link != HelpSpan::Link::None) {
                MoveTo(dc, p.x, y + p.h - 2);
                LineTo(dc, p.x + p.w, y + p.h - 2);
                if (p.linkNumber == focusedLink_) {
                    RECT f{p.x - 1, y, p.x + p.w + 1, y + p.h};
                    FrameRect(dc, &f, HBRUSH(GetStockObject(BLACK_BRUSH)));
                }
            }
        }
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
    DeleteObject(linkPen);
    DeleteObject(highlight);
}

void HelpViewer::setStatus(const std::string& text) { SetWindowText(status_, text.c_str()); }

void HelpViewer::moveLinkFocus(int step) {
    int count = 0;
    for (const Piece& p : pieces_) count = std::max(count, p.linkNumber + 1);
    if (count == 0) return;
    focusedLink_ = focusedLink_ < 0 ? (step > 0 ? 0 : count - 1) : (focusedLink_ + step + count) % count;
    for (const Piece& p : pieces_) {
        if (p.linkNumber != focusedLink_) continue;
        RECT r;
        GetClientRect(page_, &r);
        if (p.y < top_ || p.y + p.h > top_ + r.bottom) scrollTo(p.y - r.bottom / 3);
        break;
    }
    InvalidateRect(page_, nullptr, TRUE);
}

// ---- find ----

void HelpViewer::findNext(const std::string& text) {
    if (text.empty() || history_.empty()) return;
    setStatus({});
    std::size_t startLine = 0, startAt = 0;
    if (foundLine_) {
        startLine = *foundLine_;
        startAt = foundStart_ + 1;
    }
    auto searchLines = [&](std::size_t fromLine, std::size_t fromAt) {
        for (std::size_t li = fromLine; li < lines_.size(); ++li) {
            std::size_t at = findFolded(lines_[li].text, text, li == fromLine ? fromAt : 0);
            if (at == std::string::npos) continue;
            foundLine_ = li;
            foundStart_ = at;
            foundLength_ = text.size();
            RECT r;
            GetClientRect(page_, &r);
            const Line& line = lines_[li];
            if (line.y < top_ || line.y + line.h > top_ + r.bottom) scrollTo(line.y - r.bottom / 3);
            InvalidateRect(page_, nullptr, TRUE);
            return true;
        }
        return false;
    };
    if (view() == View::Topic && searchLines(startLine, startAt)) return;
    // On through the file's other topics, in file order, coming round to the start.
    const Place& p = history_.back();
    if (!p.file.empty() && files_.count(p.file)) {
        const auto& topics = files_[p.file]->help.topics();
        std::size_t current = topics.size();
        for (std::size_t i = 0; i < topics.size(); ++i)
            if (p.kind == Place::Kind::Topic && topics[i].number == p.topic) current = i;
        for (std::size_t step = 1; step <= topics.size(); ++step) {
            std::size_t i = (current == topics.size() ? step - 1 : (current + step) % topics.size());
            if (i == current) break;
            if (findFolded(topicText(topics[i]), text, 0) == std::string::npos) continue;
            go(Place{Place::Kind::Topic, p.file, topics[i].number, {}, nullptr, 0});
            searchLines(0, 0);
            return;
        }
    }
    if (view() == View::Topic && foundLine_) {
        foundLine_.reset();
        if (searchLines(0, 0)) return;  // only found where we were: come round to the first
    }
    setStatus(messageText(28, text, {}));
}

// ---- the window's place ----

bool HelpViewer::parsePosition(const std::string& value, RECT& rect) {
    int x = 0, y = 0, w = 0, h = 0, maximised = 0, used = 0;
    if (value.size() > 80) return false;
    if (std::sscanf(value.c_str(), "[%d,%d,%d,%d,%d]%n", &x, &y, &w, &h, &maximised, &used) != 5) return false;
    if (static_cast<std::size_t>(used) != value.size() || w <= 0 || h <= 0 || w > 32767 || h > 32767 ||
        x < -32768 || x > 32767 || y < -32768 || y > 32767 || (maximised != 0 && maximised != 1))
        return false;
    rect = RECT{x, y, x + w, y + h};
    return true;
}

std::string HelpViewer::positionValue(const RECT& r) {
    return "[" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) + "," +
           std::to_string(r.bottom - r.top) + ",0]";
}

void HelpViewer::placeFromProfile(bool always) {
    char buffer[300] = {};
    GetProfileString(kProfileSection, kProfileKey, "", buffer, sizeof buffer);
    std::string value = buffer;
    RECT r;
    if (value == lastPosition_ && !always) return;
    if (!parsePosition(value, r)) {
        lastPosition_ = value;
        return;  // nothing usable: the window stays where it is
    }
    const int sw = ScreenWidth(), sh = ScreenHeight();
    const int w = std::clamp(static_cast<int>(r.right - r.left), std::min(kMinWidth, sw), sw);
    const int h = std::clamp(static_cast<int>(r.bottom - r.top), std::min(kMinHeight, sh), sh);
    const int x = std::clamp(static_cast<int>(r.left), 0, sw - w);
    const int y = std::clamp(static_cast<int>(r.top), 0, sh - h);
    placing_ = true;
    MoveWindow(window_, x, y, w, h, TRUE);
    placing_ = false;
    lastPosition_ = value;
}

void HelpViewer::rememberUserPlace() {
    moveWaiting_ = false;
    KillTimer(window_, kMoveTimer);
    if (IsIconic(window_)) return;
    RECT r;
    GetWindowRect(window_, &r);
    std::string value = positionValue(r);
    if (value == lastPosition_) return;
    if (WriteProfileString(kProfileSection, kProfileKey, value.c_str())) lastPosition_ = value;
}

// ---- messages ----

bool HelpViewer::commonKey(HWND from, UINT message, WPARAM wParam) {
    const bool control = GetKeyState(VK_CONTROL) < 0;
    if (message == WM_SYSKEYDOWN) {
        // Alt+Left, and the buttons' letters.
        switch (wParam) {
        case VK_LEFT:
        case 'B': back(); return true;
        case 'C': SendMessage(window_, WM_COMMAND, kContents, MAKELPARAM(0, BN_CLICKED)); return true;
        case 'I': SendMessage(window_, WM_COMMAND, kIndex, MAKELPARAM(0, BN_CLICKED)); return true;
        default: return false;
        }
    }
    if (message != WM_KEYDOWN) return false;
    switch (wParam) {
    case VK_ESCAPE:
        if (from == findField_)
            SetFocus(view() == View::Index ? indexField_ : page_);
        else
            PostMessage(window_, WM_CLOSE, 0, 0);
        return true;
    case 'F':
        if (!control) return false;
        SetFocus(findField_);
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
        return false;
    default: return false;
    }
}

LRESULT CALLBACK HelpViewer::controlProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* viewer = reinterpret_cast<HelpViewer*>(GetWindowLong(GetParent(hwnd), 0));
    if (!viewer) return DefWindowProc(hwnd, message, wParam, lParam);
    if ((message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && viewer->commonKey(hwnd, message, wParam)) return 0;
    // The characters of the keys taken above must not reach the field.
    if (message == WM_CHAR && (wParam == 27 || wParam == '\r' || wParam == 6)) return 0;
    if (message == WM_KEYDOWN && hwnd == viewer->indexField_ && (wParam == VK_UP || wParam == VK_DOWN)) {
        // The arrows move the list's selection while typing in the field.
        LRESULT i = SendMessage(viewer->indexList_, LB_GETCURSEL, 0, 0);
        LRESULT count = SendMessage(viewer->indexList_, LB_GETCOUNT, 0, 0);
        i = std::clamp<LRESULT>(i + (wParam == VK_UP ? -1 : 1), 0, std::max<LRESULT>(0, count - 1));
        SendMessage(viewer->indexList_, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
        return 0;
    }
    for (const auto& s : viewer->subclasses_)
        if (s->window() == hwnd) return s->callPrevious(message, wParam, lParam);
    return DefWindowProc(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK HelpViewer::frameProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE || message == WM_CREATE) {
        auto* viewer = static_cast<HelpViewer*>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams);
        SetWindowLong(hwnd, 0, reinterpret_cast<LONG_PTR>(viewer));
        if (viewer) viewer->window_ = hwnd;
        return message == WM_NCCREATE ? DefWindowProc(hwnd, message, wParam, lParam) : 0;
    }
    auto* viewer = reinterpret_cast<HelpViewer*>(GetWindowLong(hwnd, 0));
    if (!viewer) return DefWindowProc(hwnd, message, wParam, lParam);
    return viewer->frameMessage(message, wParam, lParam);
}

LRESULT HelpViewer::frameMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
    case WM_MOVE:
        if (message == WM_SIZE && page_) {
            layoutControls();
            if (view() == View::Topic) {
                layoutPage();
                scrollTo(top_);
            }
        }
        if (!placing_ && IsWindowVisible(window_)) {
            moveWaiting_ = true;
            SetTimer(window_, kMoveTimer, kMoveDelayMs, nullptr);
        }
        return 0;
    case WM_TIMER:
        if (wParam == kMoveTimer) rememberUserPlace();
        return 0;
    case WM_SETFOCUS:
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
        const WORD id = static_cast<WORD>(wParam);
        const WORD code = HIWORD(static_cast<DWORD>(lParam));
        if (id == kContents && code == BN_CLICKED) {
            if (!history_.empty() && files_.count(history_.back().file)) {
                const std::string file = history_.back().file;
                go(Place{Place::Kind::Topic, file, files_[file]->help.contents().number, {}, nullptr, 0});
                SetFocus(page_);
            }
        } else if (id == kIndex && code == BN_CLICKED) {
            showIndex({});
            SetFocus(indexField_);
        } else if (id == kBack && code == BN_CLICKED) {
            back();
            SetFocus(view() == View::Index ? indexField_ : page_);
        } else if (id == kIndexField && code == EN_CHANGE && !fillingIndex_ && view() == View::Index) {
            const std::string file = history_.back().file;
            const HelpFile& help = files_[file]->help;
            std::string field = windowText(indexField_);
            std::size_t at = help.indexPosition(field);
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
        if (lParam > 0 && lParam <= 0x7FFFFFFF && drop.take(static_cast<std::uint32_t>(lParam), request, why))
            handle(request);
        else
            setStatus(messageText(29, {}, {}));
        return 0;
    }
    case WM_CLOSE: DestroyWindow(window_); return 0;
    case WM_DESTROY:
        if (moveWaiting_) rememberUserPlace();
        SetWindowLong(window_, 0, 0);
        subclasses_.clear();
        // The handle may be given to another window later: forget it now.
        window_ = HWND();
        if (quitOnClose_) PostQuitMessage(0);
        return 0;
    default: return DefWindowProc(window_, message, wParam, lParam);
    }
}

LRESULT CALLBACK HelpViewer::pageProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE || message == WM_CREATE) {
        auto* viewer = static_cast<HelpViewer*>(reinterpret_cast<CREATESTRUCT*>(lParam)->lpCreateParams);
        SetWindowLong(hwnd, 0, reinterpret_cast<LONG_PTR>(viewer));
        return message == WM_NCCREATE ? DefWindowProc(hwnd, message, wParam, lParam) : 0;
    }
    auto* viewer = reinterpret_cast<HelpViewer*>(GetWindowLong(hwnd, 0));
    if (!viewer) return DefWindowProc(hwnd, message, wParam, lParam);
    return viewer->pageMessage(hwnd, message, wParam, lParam);
}

LRESULT HelpViewer::pageMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    RECT r;
    GetClientRect(page, &r);
    const int line = std::max(CharHeight(), std::int16_t(12));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(page, &ps);
        paintPage(dc);
        EndPaint(page, &ps);
        return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: {
        SetFocus(page);
        const int x = static_cast<short>(LOWORD(static_cast<DWORD>(lParam)));
        const int y = static_cast<short>(HIWORD(static_cast<DWORD>(lParam))) + top_;
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            const Piece& p = pieces_[i];
            if (p.link != HelpSpan::Link::None && x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h) {
                followLink(i);
                break;
            }
        }
        return 0;
    }
    case WM_VSCROLL:
        switch (wParam) {
        case SB_LINEUP: scrollTo(top_ - line); break;
        case SB_LINEDOWN: scrollTo(top_ + line); break;
        case SB_PAGEUP: scrollTo(top_ - r.bottom + line); break;
        case SB_PAGEDOWN: scrollTo(top_ + r.bottom - line); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: scrollTo(static_cast<short>(LOWORD(static_cast<DWORD>(lParam)))); break;
        case SB_TOP: scrollTo(0); break;
        case SB_BOTTOM: scrollTo(contentHeight_); break;
        default: break;
        }
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (commonKey(page, message, wParam)) return 0;
        if (message == WM_KEYDOWN) {
            switch (wParam) {
            case VK_UP: scrollTo(top_ - line); return 0;
            case VK_DOWN: scrollTo(top_ + line); return 0;
            case VK_PRIOR: scrollTo(top_ - r.bottom + line); return 0;
            case VK_NEXT:
            case VK_SPACE: scrollTo(top_ + r.bottom - line); return 0;
            case VK_HOME: scrollTo(0); return 0;
            case VK_END: scrollTo(contentHeight_); return 0;
            case VK_BACK: back(); return 0;
            case VK_TAB: moveLinkFocus(GetKeyState(VK_SHIFT) < 0 ? -1 : 1); return 0;
            case VK_RETURN:
                for (std::size_t i = 0; i < pieces_.size() && focusedLink_ >= 0; ++i)
                    if (pieces_[i].linkNumber == focusedLink_) {
                        followLink(i);
                        break;
                    }
                return 0;
            default: break;
            }
        }
        return DefWindowProc(page, message, wParam, lParam);
    default: return DefWindowProc(page, message, wParam, lParam);
    }
}
