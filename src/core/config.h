// The program's settings while it runs, kept in quilldex.ini.
//
// Construction reads every setting, checks and normalises some and tells
// the user about the bad ones; every setter writes its setting at once; the
// colour table is written when the Config is destroyed. Callers read the
// fields directly and change them only through the setters (the setup dialog
// also sets recolourMode, colourWindow and sampleWindow itself).
//
//   MessageCatalog messages;
//   Config config(settingsFileForProgram(), messages, [] { return callSetHotKey(); });
//   if (config.hotKey == kVkF12) ...
//   config.setDatabase("/home/me/win31.adb");
//
// Messages are shown over messages.mainWindow(), so they have no owner until
// the program has made its main window and told the catalogue.
#pragma once

#include "hot_key_setting.h"
#include "platform/win16_types.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class MessageCatalog;

// The ways a call reaches the editor (/main/xmit).
inline constexpr std::uint16_t kTransmitSend = 0;
inline constexpr std::uint16_t kTransmitPost = 1;
inline constexpr std::uint16_t kTransmitClip = 2;
// The number of colours: 11 pairs, an odd entry for a text and the next even
// entry for the area behind it.
inline constexpr int kColourCount = 22;

class Config {
public:
    // Tells the hook the hot key changed (the program installs the library's
    // SETHOTKEY here). False when the hook could not take the new key, which
    // then keeps the old one.
    using HotKeyNotifier = std::function<bool()>;

    // Reads every setting from the file at iniPath (made absolute beside the
    // program if it is not) and makes it the process's settings file.
    Config(std::string_view iniPath, MessageCatalog& messages, HotKeyNotifier notifyHotKey = {});
    // Writes the colour table; a failed write is reported.
    ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // Colour entry 1 .. 22 (colours[number - 1]).
    COLORREF colour(int number) const { return colours[static_cast<std::size_t>(number - 1)]; }

    // Each keeps a copy and writes its setting at once. False, with a message
    // shown, when the file cannot be written; setDatabase also refuses, with
    // a message, a path longer than the longest path the program opens.
    bool setDatabase(std::string_view path);
    bool setEditorTitles(std::string_view titles);
    // The token is the function-key item ("F10"), the modifiers the kHotKey
    // bits. False, and nothing changed, when the token names no key F1 to F12;
    // false, with a message, when the file cannot be written or the hook
    // refuses the key (the setting then goes back to the old key).
    bool setHotKey(std::string_view token, std::uint16_t modifiers);
    // Sets the method and writes "SEND", "POST" or "CLIP"; false for another
    // method or a failed write (reported).
    bool setTransmissionMethod(std::uint16_t method);

    void saveColours() { savedColours = colours; }
    void restoreColours() { colours = savedColours; }

    std::array<COLORREF, kColourCount> colours{};
    std::string iniPath;
    std::string editorTitles;
    std::string databasePath;
    std::string helpOnHelpFile;
    std::uint8_t hotKey = kVkF12;
    std::uint16_t hotKeyModifiers = 0;
    std::uint16_t transmissionMethod = kTransmitClip;
    std::uint16_t paceInterval = 10;
    std::uint16_t pasteWait = 10;
    std::array<COLORREF, kColourCount> savedColours{};
    // The colour preferences window and the sample function window while the
    // setup dialog shows them; null otherwise.
    HWND colourWindow = nullptr;
    HWND sampleWindow = nullptr;
    std::uint16_t recolourMode = 0;

private:
    enum class HotKeyResult { Set, BadKey, NotSaved, Refused };
    [[nodiscard]] HotKeyResult applyHotKey(std::string_view token, std::uint16_t modifiers);
    bool write(std::string_view path, std::string_view value);
    void show(std::string_view module, int number);
    void show(std::string_view module, int number, const std::string& argument);

    MessageCatalog& messages_;
    HotKeyNotifier notifyHotKey_;
};
