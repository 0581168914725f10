// The EDIT class, single-line: a caret, a selection kept by its anchor and
// its caret end, horizontal scrolling, the clipboard, a length limit and the
// notifications of the platform's order (EN_UPDATE, then EN_CHANGE).
#pragma once

#include "control_support.h"

#include <string>

namespace platform::controls {

class EditControl : public WindowObject {
public:
    EditControl(HWND hwnd, const CREATESTRUCT& cs);
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);

    static LRESULT CALLBACK procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

private:
    DWORD style() const;
    std::size_t selStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
    std::size_t selEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
    std::string shown(std::size_t from, std::size_t to) const;
    int widthOf(std::size_t from, std::size_t to) const;
    RECT textArea() const;
    std::size_t hitIndex(int x) const;
    void moveCaret(std::size_t to, bool extend);
    // Puts text in place of the selection; false when nothing could go in.
    bool replaceSelection(std::string text, bool byUser);
    void changed(bool byUser);
    void scrollToCaret();
    void placeCaret();
    void paint(HDC dc);
    void copy();
    void paste();
    void cut();
    void undo();
    void keyDown(WPARAM key);
    void character(char c);
    std::string convertCase(std::string text) const;

    HWND hwnd_;
    HFONT font_;
    std::string text_;
    std::string undoText_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0;
    std::size_t firstVisible_ = 0;
    std::size_t limit_ = 30000;
    bool modified_ = false;
    bool focused_ = false;
    bool dragging_ = false;
    char passwordChar_ = '*';
};

}  // namespace platform::controls
