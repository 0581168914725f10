// What the text line window needs of the window that holds it (the function
// window): the description and mode, the catalogue, its actions, its
// buttons, the colours of the line and the program-wide services it passes
// on (the tutor's tips, the modeless dialog the message loop serves).
#pragma once

#include "core/call_line.h"
#include "core/config.h"
#include "core/function_description.h"
#include "platform/win16.h"

class MessageCatalog;

class TextLineOwner {
public:
    virtual ~TextLineOwner() = default;

    virtual HWND ownerWindow() const = 0;
    virtual FunctionDescription& lineDescription() = 0;
    virtual CallLine::Mode lineMode() const = 0;
    virtual MessageCatalog& catalog() = 0;

    // Enter and Escape in the line.
    virtual void lineOk() = 0;
    virtual void lineCancel() = 0;
    // Alt with a letter: runs the button with that mnemonic; false when no
    // button has it, so the key goes on to the default handling.
    virtual bool lineAccelerator(char letter) = 0;
    // The current slot changed or the line moved under it.
    virtual void currentArgumentChanged() = 0;
    // OK, Cancel, Delete, Move Me, Test and Prefix, off while the
    // alternatives dialog is open.
    virtual void enableDialogBlockedButtons(bool enable) = 0;

    // The settings: colour 9 is the line's text, colour 10 its background.
    virtual Config& config() = 0;
    // Recolour mode: the text and background colours the colour window offers.
    virtual void offeredColours(COLORREF& text, COLORREF& background) const = 0;

    // The tutor's tip for a topic over a window, when it is still due.
    virtual void offerTip(int topic, HWND over) = 0;
    // The one modeless dialog whose keys the message loop routes (0: none).
    virtual void setModelessDialog(HWND dialog) = 0;
};
