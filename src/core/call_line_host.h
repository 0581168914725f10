// What a call line asks of the window that shows it.
//
// The model itself never measures or draws; the text line window answers
// these, and tests answer them with a line of a chosen width in characters.
#pragma once

#include "platform/win16_types.h"

#include <string>

class CallLine;

class CallLineHost {
public:
    enum class Fit {
        Fits,     // the line still fits from the scroll start
        Scroll,   // it would fit if the view started one slot later
        TooWide,  // the current slot alone is wider than the window (the host has shown TXWIN 3)
    };

    virtual ~CallLineHost() = default;

    // Asked after an operation that lengthened the current slot.
    virtual Fit fitTest(const CallLine& line) = 0;
    // Index of the first character shown; always a slot start.
    virtual int scrollStart() const = 0;
    virtual void setScrollStart(int start) = 0;
    // A refused character gives the keyboard focus back to the line.
    virtual void focusLine() = 0;
    // A chosen value that does not fit closes the list it came from.
    virtual void closeChoiceList() = 0;
    // The window that owns the line's message boxes.
    virtual HWND messageOwner() const = 0;
    // Edit mode Test: the fail test dialog (DLGFAIL over the function window,
    // light grey) edits the text in place; true on OK.
    virtual bool editFailTest(std::string& text) = 0;
};
