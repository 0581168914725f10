// The main program's side of help: topics of its own help file by number,
// the viewer's help on help, and the help file mapped to a function's
// version in section "details" of the settings file, searched by the
// function's name. Before each request the help window is placed in the
// largest part of the screen beside the asking window, through the platform
// profile's "Windows Help" / "M_WindowPosition" entry.
//
// The user's own entry is kept: saved at start, and at the end put back only
// when it still holds the last value written here (a move the user made in
// the viewer since is theirs and stays), or removed when there was none at
// start. Where the room beside the window is too small for a help window, no
// place is asked: the viewer keeps its own (the user's value goes back).
#pragma once

#include "platform/win16.h"

#include <optional>
#include <string>

class FunctionDescription;
class MessageCatalog;

class HelpIntegration {
public:
    static constexpr char kSection[] = "Windows Help";
    static constexpr char kKey[] = "M_WindowPosition";
    // The smallest help window worth placing beside another.
    static constexpr int kMinWidth = 240;
    static constexpr int kMinHeight = 160;

    // iniPath: the settings file whose section "details" maps versions to help files.
    explicit HelpIntegration(std::string iniPath);

    // At start-up: keeps the entry's value and whether it was there, and
    // the help file beside the program.
    void SaveHelpPosition(const char* helpFileName);
    // At the end (see above).
    void RestoreHelpPosition();

    // The rectangle beside the window (screen coordinates) as the position
    // value is written: left, top, width and height. Empty when too small.
    static std::optional<RECT> helpPlaceBeside(const RECT& window, int screenWidth, int screenHeight);
    void PlaceHelpWindow(HWND window);

    BOOL ShowHelpContext(HWND window, DWORD context);
    BOOL ShowHelpOnHelp(HWND window, const char* file);
    BOOL ShowHelpKeyword(HWND window, const char* file, const char* keyword);
    // The function window's Detail button: DADWIN 5 when the version has no mapping.
    BOOL ShowDetail(HWND window, const FunctionDescription& description, MessageCatalog& messages);

    const std::string& helpFile() const { return helpFile_; }
    const std::string& savedPosition() const { return saved_; }

private:
    void writePosition(const char* value);

    std::string iniPath_;
    std::string helpFile_;
    std::string saved_;
    bool hadEntry_ = false;
    bool savedAtStart_ = false;
    std::optional<std::string> lastWritten_;  // our last value; nullopt: we removed it or wrote none
    bool wrote_ = false;
};
