// The help viewer's window: one topic at a time (or the index of keywords),
// with Contents, Index and Back buttons and a find field. Where it has been
// is a HelpNavigation, the page shown a HelpPage, and where the window
// stands a HelpPlacement; this class is their window and its keys.
//
// Keys: Esc closes (from the find field it first goes back to the page),
// Alt+Left (or Alt+B) goes back, Alt+C and Alt+I are Contents and Index, Ctrl+F goes to the find field, Enter there and F3 find
// the next place, Tab and Shift+Tab move between the page's links and Enter
// follows one, the arrow and page keys scroll.
#pragma once

#include "help_file.h"
#include "help_navigation.h"
#include "help_page.h"
#include "help_placement.h"
#include "help_topic.h"
#include "platform/help/help_request.h"
#include "platform/win16.h"
#include "ui/window_object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MessageCatalog;
class WindowSubclass;

// The object outlives its window: closing the window leaves the viewer
// without one, and a viewer deleted first takes its window with it.
class HelpViewer : public WindowObject {
public:
    static constexpr int kMinWidth = HelpPlacement::kMinWidth;
    static constexpr int kMinHeight = HelpPlacement::kMinHeight;

    // helpOnHelpFile: the viewer's own help. The catalogue words what the
    // viewer has to say. quitOnClose: the window's end ends the message loop.
    HelpViewer(MessageCatalog& messages, std::string helpOnHelpFile, bool quitOnClose);
    ~HelpViewer() override;

    // Registers the class and makes the (hidden) window; false on failure.
    bool create();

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

private:
    class PageWindow;
    class PageMeasure;

    static LRESULT CALLBACK controlProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT pageMessage(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
    bool commonKey(HWND from, UINT message, WPARAM wParam);

    const HelpFile* load(const std::string& path);
    void go(HelpPlace place);
    void showPlace();
    void openKeyword(const std::string& file, const HelpFile::IndexEntry& entry);
    void followLink(std::size_t piece);
    void openIndexSelection();
    void fillIndex();
    std::string messageText(int number, const std::string& first, const std::string& second) const;
    HFONT font(HelpPage::Style style) const;

    void layoutControls();
    void layoutPage();
    void paintPage(HDC dc);
    void scrollTo(int top);
    void setStatus(const std::string& text);
    void moveLinkFocus(int step);

    MessageCatalog& messages_;
    std::string helpOnHelpFile_;
    bool quitOnClose_ = false;
    HWND page_;
    HWND contentsButton_, indexButton_, backButton_, findField_, status_, indexField_, indexList_;
    std::vector<std::unique_ptr<WindowSubclass>> subclasses_;
    HFONT textFont_, titleFont_, fixedFont_;

    HelpNavigation navigation_;
    HelpPage layout_;
    HelpPlacement placement_;
    int top_ = 0;
    int focusedLink_ = -1;  // the link Tab has moved to; Enter follows it
    std::optional<HelpPage::Found> found_;
    bool fillingIndex_ = false;
};
