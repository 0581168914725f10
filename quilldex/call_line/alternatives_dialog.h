// The alternatives dialog (DLGALTS): in edit mode it adds, changes and
// deletes the values offered for the current parameter, with the list open
// beside it for picking the entry to change. Modeless; the object belongs to
// the dialog window and goes with it, and its clean-up runs however the
// dialog goes (Quit, Erase list, WM_CLOSE, or its owner going first).
#pragma once

#include "platform/win16.h"
#include "ui/dialog_object.h"

#include <string>

class TextLineWindow;

class AlternativesDialog : public DialogObject {
public:
    static constexpr const char* kTemplate = "DLGALTS";
    static constexpr int kValueField = 1006;
    static constexpr int kDescriptionField = 1007;
    static constexpr int kAddModify = 1008;
    static constexpr int kDelete = 1010;
    static constexpr int kEraseList = 1011;
    // Posted to itself from WM_INITDIALOG: take the focus once on screen.
    static constexpr UINT kTakeFocus = WM_USER + 4;
    // The fields are read up to this many characters.
    static constexpr int kMaxField = 299;

    // Opens the dialog on the line's current parameter; null when the line's
    // current slot is not a parameter.
    static AlternativesDialog* open(TextLineWindow& line);

    HWND window() const { return dialog(); }
    int argument() const { return argument_; }
    // The list's choice in edit mode: into the fields, focus to the dialog.
    void showChoice(const std::string& value, const std::string& description);
    // WM_CLOSE: closes the list, then the dialog.
    void close();

private:
    AlternativesDialog(TextLineWindow& line, int argument);
    BOOL initialise(HWND focus) override;
    BOOL handle(UINT message, WPARAM wParam, LPARAM lParam) override;
    // On the stock light gray, the static texts on the same gray.
    LRESULT colour(WPARAM wParam, LPARAM lParam) override;
    BOOL closing() override;
    void destroyed() override { cleanUp(); }
    void addModify();
    void deleteSelected();
    void eraseList();
    void refill();
    // Runs once: buttons back on, the line told, the window list and the
    // message loop forget the dialog.
    void cleanUp();
    void show(int number);
    std::string field(int id) const;

    TextLineWindow& line_;
    const int argument_;
    std::string value_;
    std::string description_;
    bool cleanedUp_ = false;
};
