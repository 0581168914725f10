// The call line on screen: one line of text in the function window, the
// current slot highlighted, a caret, and a drop-down button drawn over the
// pad after every slot that offers alternatives. Keys and clicks become the
// operations of the CallLine it owns; the buttons open the alternatives list
// (build mode) or the alternatives dialog (edit mode).
//
// The line scrolls by whole slots and never past the current slot's start:
// a slot wider than the window is drawn cut at the window's edge.
#pragma once

#include "core/call_line.h"
#include "core/call_line_host.h"
#include "text_line_owner.h"
#include "ui/app_window.h"
#include "ui/screen_metrics.h"

#include <memory>
#include <optional>
#include <string>

class AlternativesDialog;
class AlternativesList;

class TextLineWindow : public AppWindow, private CallLineHost {
public:
    static constexpr const char* kClassName = "textlinewin";
    // Posted to the line: close the alternatives list.
    static constexpr UINT kCloseList = WM_USER + 5;
    // The button shows 16 x 16 of its bitmap and sits 2 pixels below the
    // line's top, as is the text; both in pixels of the 96-dpi desktop, which
    // buttonSize() and textTop() give at the desktop's scale.
    static constexpr int kButtonSize = 16;
    static constexpr int kTextTop = 2;
    static int buttonSize() { return ScalePixels(kButtonSize); }
    static int textTop() { return ScalePixels(kTextTop); }

    // Makes the window in the owner's client rectangle (its top already below
    // the title area) and builds the line. The object belongs to its window.
    TextLineWindow(TextLineOwner& owner, RECT area);
    ~TextLineWindow() override;

    // The class's window procedure ("textlinewin" is registered with it):
    // the framework's, and a window taking the focus without its object is
    // an internal error.
    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    void paint(HDC dc) override;

    // The function window's buttons.
    void castSlot();
    void togglePrefix();
    void toggleFailTest();
    // The call to type, without the pads; none (after a message) when it
    // holds a character that cannot be typed.
    std::optional<std::string> finalText();
    bool nameIsValid() const { return line_.nameIsValid(); }
    void writeNames(FunctionDescription& description) const { line_.writeNames(description); }

    const CallLine& line() const { return line_; }
    // The user changed the call, or the alternatives of a parameter.
    bool modified() const { return line_.modified() || alternativesChanged_; }
    int currentSlot() const { return line_.currentSlot(); }
    int scrollStart() const override { return scrollStart_; }
    bool alternativesDialogOpen() const { return dialog_ != nullptr; }
    HWND alternativesDialog() const;
    AlternativesList* listHolder() const { return list_; }
    bool buttonUp() const { return buttonUp_; }
    TextLineOwner& owner() const { return owner_; }

    // Alt+Up or Alt+Down: opens or closes the current slot's alternatives.
    void toggleAlternatives();
    // Opens the list of the current slot (build mode), or of the dialog's
    // parameter beside the dialog (edit mode).
    void openList();
    void openListFor(int argument);
    // Closes the list if one is open; nothing otherwise.
    void closeList();

    // The list's choice: build mode puts the value into the slot, edit mode
    // hands value and description to the dialog.
    void listChoice(const std::string& value, const std::string& description);
    // The dialog changed the current parameter's alternatives.
    void alternativesEdited();
    // Repaints the whole line now.
    void repaint();
    // The description the line is built on (a typeable copy outside edit mode).
    FunctionDescription& description();

    // Where a slot's button lies in the window, if it has one in view.
    std::optional<RECT> buttonRect(int slot) const;

    // What the list and the dialog tell the line of their own lives: the
    // line keeps the one open of each, and gets its button and the focus
    // back when it goes. A list or dialog the line no longer holds is ignored.
    void listGone(AlternativesList* list);
    void dialogOpened(AlternativesDialog* dialog);
    void dialogClosed(AlternativesDialog* dialog);

protected:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    // CallLineHost
    Fit fitTest(const CallLine& line) override;
    void setScrollStart(int start) override;
    void focusLine() override;
    void closeChoiceList() override;
    HWND messageOwner() const override;
    bool editFailTest(std::string& text) override;

    struct Bitmaps;
    // What the owner must hear of when it changes.
    struct Snapshot {
        int current;
        int scroll;
        int slotStart;
    };

    bool editing() const { return line_.mode() == CallLine::Mode::Edit; }
    int clientWidth() const;
    // Width of the text [from, to) on dc, or on the display's information context.
    int extent(HDC dc, int from, int to) const;
    int extentOnDisplay(int from, int to) const;
    bool fitsFrom(HDC dc, int scroll) const;
    // The scroll start that shows the current slot, never past its start.
    int scrollFor(HDC dc) const;
    // The first slot start (end mark included) after `scroll`, or -1.
    int nextSlotStart(int scroll) const;

    LRESULT onKey(WPARAM key, LPARAM lParam);
    void onChar(WPARAM code);
    LRESULT onSysKey(WPARAM key, LPARAM lParam);
    void onButtonDown(int x, int y);
    void onButtonUp(int x, int y);
    void onCapturedMove(int x, int y);
    void onDoubleClick();
    void recolour();
    // Hit test: the index of the character under x, or -1.
    int indexAt(int x) const;
    int slotAt(int index) const;
    bool onButton(int slot, int x, int y) const;
    bool hasAlternatives(int slot);
    void invalidateFrom(int index, int oldScroll);
    void invalidateButton();
    Snapshot snapshot() const;
    // After an operation: the view follows the current slot, and the owner
    // hears of a new current slot or of the line moving under it.
    void changed(const Snapshot& before);
    void placeCaretNow();
    void openDialog();
    void cleanNamesForEditing();

    TextLineOwner& owner_;
    std::unique_ptr<Bitmaps> bitmaps_;
    // Build and recolour modes work on a copy whose names, types, prefix and
    // fail test hold only characters that can be typed; edit mode changes
    // the owner's description itself.
    std::unique_ptr<FunctionDescription> typeableCopy_;
    CallLine line_;
    int scrollStart_ = 0;
    bool buttonUp_ = true;
    bool capturing_ = false;
    bool alternativesChanged_ = false;
    bool destroying_ = false;
    AlternativesList* list_ = nullptr;
    AlternativesDialog* dialog_ = nullptr;
};
