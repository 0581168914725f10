// The alternatives list: a bordered pop-up ("lbholderwin") owned by the line,
// holding a sorted list box of the current parameter's alternatives, each
// shown as "value,  description". In build mode several entries may be
// chosen and their values go into the slot joined by '|'; in edit mode one
// entry is chosen and goes into the alternatives dialog.
//
// Every item carries the index of its alternative as item data, so a choice
// never depends on how the entry text reads. The list keeps its own copy of
// the alternatives: the dialog changes the description only after closing it.
#pragma once

#include "core/alternative.h"
#include "ui/app_window.h"
#include "ui/window_helpers.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TextLineWindow;

class AlternativesList : public AppWindow {
public:
    static constexpr const char* kClassName = "lbholderwin";
    // At most this many rows show; more scroll.
    static constexpr int kMaxRows = 8;
    // Item indices travel in a 16-bit WPARAM; a list never holds more.
    static constexpr std::size_t kMaxItems = 0x7FFF;

    using Callback = std::function<void(const std::string& value, const std::string& description)>;

    // The pop-up at (x, y) on the screen, of the given size, owned by the
    // line's window, filled with the alternatives; the list box takes the focus.
    AlternativesList(TextLineWindow& line, int x, int y, int width, int height, bool editMode,
               std::vector<Alternative> alternatives, Callback callback);
    ~AlternativesList() override;

    // Where a list for these alternatives opens under (or above) the line's
    // button whose right edge is `buttonRight` in the line's window.
    // It is never wider than the screen and opens above the line when there
    // is no room below.
    static RECT placement(const TextLineWindow& line, int buttonRight, const std::vector<Alternative>& alternatives);

    // Build mode: selects the entries whose values are among `values`.
    void preselect(const std::vector<std::string>& values);

    void paint(HDC dc) override;
    HWND listBox() const { return listBox_; }
    bool editMode() const { return editMode_; }
    // The alternative an item shows, or null.
    const Alternative* itemAlternative(int item) const;
    // Edit mode: the alternative of the selected entry, or null.
    const Alternative* selectedAlternative() const;

protected:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static LRESULT CALLBACK listProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void selectionChanged();
    void postCloseToLine() const;
    void deselect(int item);
    int count() const;

    TextLineWindow& line_;
    HWND lineWindow_;
    HWND listBox_;
    bool editMode_;
    std::vector<Alternative> alternatives_;
    Callback callback_;
    std::unique_ptr<WindowSubclass> subclass_;
};
