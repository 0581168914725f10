// The multiple-choice box: a modeless pop-up with a short formatted text
// beside a picture and a row of answer buttons; the answer reaches a
// callback later.
//
// Text: words separated by spaces; "\b" before a word draws it bold; a line
// break alone between two words is a space, at a word's start (or before a
// space or another line break) it breaks the line, and a line break followed
// by '@' ends the text. Buttons: labels separated by '|', left to right, a
// '&' before each mnemonic; one trailing '|' is ignored; at most 9.
#pragma once

#include "core/string_helpers.h"
#include "platform/win16.h"
#include "window_object.h"

#include <cstdint>

// Codes: 1..count the label at that position; -1 the box is closing; 0 the
// box is gone (always last).
using ChoiceCallback = void (*)(void* argument, int code);

// The caption for the next box; null gives "Quillery: Please respond.".
// A caller sets it just before showing a box and clears it just after.
HeapString& ChoiceBoxTitle();

// Returns the box's window at once. Width in thousandths of an inch. A box
// shown without the keyboard (a tip) leaves the keys where they go; a click
// gives it them.
HWND ShowChoiceBox(HWND parent, const char* text, const char* bitmapName, const char* buttons, int widthMils,
                   void* callbackArgument, ChoiceCallback callback, bool takeKeyboard = true);

class ChoiceBox : public WindowObject {
public:
    static constexpr int kMaxButtons = 9;

    ChoiceBox(HWND parent, HBITMAP bitmap, HeapString text, const char* buttons, int width, int height);
    ~ChoiceBox() override;

    // Measures the text, sets the height, centres the box vertically, shows
    // it and puts the buttons under the text.
    void show(bool takeKeyboard = true);
    void setCallback(void* argument, ChoiceCallback callback) {
        callbackArgument_ = argument;
        callback_ = callback;
    }


private:
    // With a DC it paints; without one it only measures on an information context.
    void layoutAndPaint(HDC paintDC);
    void report(int code);
    // The button whose mnemonic the key is, or 0.
    int mnemonicButton(WPARAM virtualKey) const;
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;

    HWND parent_;
    HBITMAP bitmap_;
    int bitmapWidth_ = 0;
    int bitmapHeight_ = 0;
    HeapString text_;
    HeapString buttons_;
    std::int16_t width_ = 0;
    std::int16_t height_ = 0;
    std::int16_t x_ = 0;
    std::int16_t y_ = 0;
    std::int16_t textAreaHeight_ = 0;
    std::int16_t buttonHeight_ = 0;
    HWND buttonWindows_[kMaxButtons + 1] = {};
    std::int16_t count_ = 0;
    std::int16_t result_ = 0;
    void* callbackArgument_ = nullptr;
    ChoiceCallback callback_ = nullptr;
    std::int16_t frameWidth_ = 0;
    std::int16_t frameHeight_ = 0;
    COLORREF pageColour_ = RGB(255, 255, 255);
    const char* labels_[kMaxButtons + 1] = {};  // by position, 1 = first label
};
