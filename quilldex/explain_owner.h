// What the explain window needs of the window that holds it (the function
// window): the window it sits in, the mode, the settings' colours and the
// catalogue, the argument under the line's current slot, and two actions.
#pragma once

#include "core/argument_entry.h"
#include "core/call_line.h"
#include "core/config.h"
#include "platform/win16.h"

class MessageCatalog;

class ExplainOwner {
public:
    virtual ~ExplainOwner() = default;

    // The explain window's parent, over which its dialogs and messages show.
    virtual HWND ownerWindow() const = 0;
    virtual CallLine::Mode lineMode() const = 0;
    // Colours 11 to 14: the type's text and background, then the description's.
    virtual Config& config() = 0;
    virtual MessageCatalog& catalog() = 0;
    // Recolour mode: the text and background colours the colour window offers.
    virtual void offeredColours(COLORREF& text, COLORREF& background) const = 0;

    // The argument of the current slot (0: the return value), null when none.
    virtual ArgumentEntry* explainedArgument() = 0;
    // Its type or description was edited: the window is placed and drawn anew.
    virtual void explainedArgumentChanged() = 0;
    // The keyboard back to the call line.
    virtual void focusLine() = 0;
};
