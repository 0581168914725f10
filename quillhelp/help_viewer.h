// The help viewer's window: one topic at a time (or the index of keywords),
// with Contents, Index and Back buttons and a find field. It places itself
// where the platform profile's "Windows Help" / "M_WindowPosition" entry
// says, and writes the user's own moves and sizes there.
//
// Keys: Esc closes (from the find field it first goes back to the page),
// Alt+Left (or Alt+B) goes back, Alt+C and Alt+I are Contents and Index, Ctrl+F goes to the find field, Enter there and F3 find
// the next place, Tab and Shift+Tab move between the page's links and Enter
// follows one, the arrow and page keys scroll.
#pragma once

#include "help_file.h"
#include "help_topic.h"
#include "platform/help/help_request.h"
#include "platform/win16.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MessageCatalog;
class WindowSubclass;

class HelpViewer {
public:
    static constexpr int kMinWidth = 240;
    static constexpr int kMinHeight = 160;

    // helpOnHelpFile: the viewer's own help. The catalogue words what the
    // viewer has to say. quitOnClose: the window's end ends the message loop.
    HelpViewer(MessageCatalog& messages, std::string helpOnHelpFile, bool quitOnClose);
    ~HelpViewer();
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    // Registers the class and makes the (hidden) window; false on failure.
    bool create();
    HWND window() const { return window_; }

    // Shows what the request asks for and brings the window up.
    void handle(const platform::HelpRequest& request);
    // A page that says what went wrong, worded by catalogue message HELP number.
    void showMessage(int number, const std::string& first = {}, const std::string& second = {});

    // What is shown, for whoever drives the viewer.
    enum class View { None, Topic, Index };
    View view() const;
    std::string shownTitle() const;
    std::optional<std::uint32_t> shownTopic() const;  // a topic of a file
    std::string indexField() const;
    std::string indexSelection() const;  // empty: none selected
    int scrollTop() const;
    std::string status() const;
    // The text of the line holding the found place, empty when none.
    std::string foundLine() const;
    // The screen point of the middle of the n-th link of the page, if shown.
    std::optional<POINT> linkPoint(std::size_t n) const;
    std::string pageText() const;  // every laid-out line, LF-separated
    int focusedLink() const { return focusedLink_; }

    // Actions, as the keys and buttons ask for them.
    void back();
    void showIndex(const std::string& field);
    void findNext(const std::string& text);

    // Parses a position value "[x,y,width,height,maximised]".
    static bool parsePosition(const std::string& value, RECT& rect);
    static std::string positionValue(const RECT& rect);

private:
    struct Place;
    struct Piece;
    struct Line;
    struct LoadedFile;

    static LRESULT CALLBACK frameProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK pageProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK controlProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT frameMessage(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT pageMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
    bool commonKey(HWND from, UINT message, WPARAM wParam);

    const HelpFile* load(const std::string& path);
    void go(Place place);
    void showPlace();
    void openTopicOf(const std::string& file, std::uint32_t number);
    void openKeyword(const std::string& file, const HelpFile::IndexEntry& entry);
    void followLink(std::size_t piece);
    void openIndexSelection();
    void fillIndex();
    const HelpTopic* currentTopic() const;
    std::string messageText(int number, const std::string& first, const std::string& second) const;

    void layoutControls();
    void layoutPage();
    void paintPage(HDC dc);
    void scrollTo(int top);
    void setStatus(const std::string& text);
    void moveLinkFocus(int step);

    void placeFromProfile(bool always);
    void rememberUserPlace();

    MessageCatalog& messages_;
    std::string helpOnHelpFile_;
    bool quitOnClose_ = false;
    HWND window_;
    HWND page_;
    HWND contentsButton_, indexButton_, backButton_, findField_, status_, indexField_, indexList_;
    std::vector<std::unique_ptr<WindowSubclass>> subclasses_;
    HFONT textFont_, titleFont_, fixedFont_;

    std::map<std::string, std::unique_ptr<LoadedFile>> files_;
    std::vector<Place> history_;  // the last one is shown
    std::vector<Piece> pieces_;
    std::vector<Line> lines_;
    int contentHeight_ = 0;
    int top_ = 0;
    int focusedLink_ = -1;  // the link Tab has moved to; Enter follows it
    std::optional<std::size_t> foundLine_;
    std::size_t foundStart_ = 0, foundLength_ = 0;
    std::string lastPosition_;  // the entry's value as we last took or wrote it
    bool placing_ = false;
    bool moveWaiting_ = false;
    bool fillingIndex_ = false;
};
