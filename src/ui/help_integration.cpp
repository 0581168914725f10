/*
 * Opens the Windows help viewer in the free part of the screen beside a given window, by writing
 * the viewer's position into its profile entry before WinHelp is called. SaveHelpPosition must run
 * first: it records the user's own entry and the help file that ShowHelpContext opens.
 * RestoreHelpPosition puts the entry back, but only while the profile still holds what this object
 * last wrote.
 */
#include "help_integration.h"

#include "screen_metrics.h"

#include "core/function_description.h"
#include "core/message_catalog.h"
#include "core/path_helpers.h"
#include "core/string_helpers.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

namespace {

// Whether the entry is in the profile at all: an empty value and no entry
// read the same through GetProfileString.
bool entryPresent() {
    char keys[4096] = {};
    // With a null key the call returns the section's key names, each ended by a zero, and the loop
    // walks them.
    int n = GetProfileString(HelpIntegration::kSection, nullptr, "", keys, sizeof keys);
    for (const char* k = keys; k < keys + n && *k; k += std::strlen(k) + 1)
        if (strcasecmp(k, HelpIntegration::kKey) == 0) return true;
    return false;
}

std::string currentEntry() {
    char value[300] = {};
    GetProfileString(HelpIntegration::kSection, HelpIntegration::kKey, "", value, sizeof value);
    return value;
}

}  // namespace

HelpIntegration::HelpIntegration(std::string iniPath) : iniPath_(std::move(iniPath)) {}

void HelpIntegration::SaveHelpPosition(const char* helpFileName) {
    hadEntry_ = entryPresent();
    saved_ = hadEntry_ ? currentEntry() : std::string();
    helpFile_ = programPath(helpFileName ? helpFileName : "");
    savedAtStart_ = true;
    wrote_ = false;
    lastWritten_.reset();
}

void HelpIntegration::writePosition(const char* value) {
    if (WriteProfileString(kSection, kKey, value)) {
        // A failed write leaves the record alone, so a later restore compares with the last write
        // that succeeded. A null value removes the entry and is remembered as nullopt.
        wrote_ = true;
        lastWritten_ = value ? std::optional<std::string>(value) : std::nullopt;
    }
}

void HelpIntegration::RestoreHelpPosition() {
    if (!savedAtStart_ || !wrote_) return;
    // Changed since by someone else (the user moving the viewer): theirs stays.
    const bool present = entryPresent();
    // After a written value, an entry that is missing or different is a foreign change; after a
    // removal, an entry that exists again is.
    if (lastWritten_ ? (!present || currentEntry() != *lastWritten_) : present) return;
    if (hadEntry_) {
        if (!lastWritten_ || *lastWritten_ != saved_) writePosition(saved_.c_str());
    } else if (present) {
        writePosition(nullptr);
    }
    // writePosition may just have set the flag again; clearing it makes a second restore do
    // nothing until a new position is written.
    wrote_ = false;
}

std::optional<RECT> HelpIntegration::helpPlaceBeside(const RECT& w, int screenWidth, int screenHeight) {
    RECT side{0, 0, 0, screenHeight};
    if (screenWidth - w.right > w.left) {
        side.left = w.right;
        side.right = screenWidth;
    } else {
        side.right = w.left;
    }
    RECT vertical{0, 0, screenWidth, 0};
    if (screenHeight - w.bottom > w.top) {
        vertical.top = w.bottom;
        vertical.bottom = screenHeight;
    } else {
        vertical.bottom = w.top;
    }
    const std::int32_t sideArea = (static_cast<std::int32_t>(side.right) - side.left + 1) * (screenHeight + 1);
    const std::int32_t verticalArea = (static_cast<std::int32_t>(vertical.bottom) - vertical.top + 1) * (screenWidth + 1);
    // On a 640 by 480 screen with a window at 0, 0, 200, 480, the right strip counts 441 x 481 =
    // 212121 and the empty strip above 641, so the right one is chosen, as 200, 0, 441, 481. Equal
    // areas go to the side strip.
    const RECT& c = verticalArea > sideArea ? vertical : side;
    RECT place{c.left, c.top, c.right - c.left + 1, c.bottom - c.top + 1};  // width and height in right and bottom
    if (place.right < kMinWidth || place.bottom < kMinHeight) return std::nullopt;
    return place;
}

void HelpIntegration::PlaceHelpWindow(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    std::optional<RECT> place = helpPlaceBeside(r, ScreenWidth(), ScreenHeight());
    if (!place) {
        // No room beside it: the viewer takes the user's own place again.
        RestoreHelpPosition();
        return;
    }
    char value[64];
    std::snprintf(value, sizeof value, "[%d,%d,%d,%d,0]", static_cast<int>(place->left), static_cast<int>(place->top),
                  static_cast<int>(place->right), static_cast<int>(place->bottom));
    writePosition(value);
}

BOOL HelpIntegration::ShowHelpContext(HWND window, DWORD context) {
    PlaceHelpWindow(window);
    return WinHelp(window, helpFile_.c_str(), HELP_CONTEXT, context);
}

BOOL HelpIntegration::ShowHelpOnHelp(HWND window, const char* file) {
    PlaceHelpWindow(window);
    return WinHelp(window, file, HELP_HELPONHELP, 0);
}

BOOL HelpIntegration::ShowHelpKeyword(HWND window, const char* file, const char* keyword) {
    PlaceHelpWindow(window);
    return WinHelp(window, file, HELP_PARTIALKEY, reinterpret_cast<std::uintptr_t>(keyword));
}

BOOL HelpIntegration::ShowDetail(HWND window, const FunctionDescription& description, MessageCatalog& messages) {
    const std::string keyword = description.qualifiedName();
    char file[256] = {};
    if (!description.version().empty())
        GetPrivateProfileString("details", description.version().c_str(), "", file, sizeof file, iniPath_.c_str());
    // An empty version or an unlisted one leaves `file` blank, so both end in the message and
    // FALSE, with the viewer's position untouched.
    if (IsBlank(file)) {
        messages.show(window, "DADWIN", 5, description.version());
        return FALSE;
    }
    return ShowHelpKeyword(window, file, keyword.c_str());
}
