/*
 * Loads the settings into public fields and keeps them in step with the settings file. The
 * constructor names that file before its first read, since the functions that read and write
 * settings take no file argument. Setters change the field first and then go through write, which
 * reports a failure; only the hot key is rolled back when the file or the notifier refuses it.
 * Colours stay in memory, with a second copy for undoing edits, and reach the file in the
 * destructor.
 */
#include "config.h"

#include "message_catalog.h"
#include "path_helpers.h"
#include "settings_path.h"
#include "string_helpers.h"
#include "platform/kernel/directories.h"

namespace {

constexpr int kMessageNotSaved = 7;
constexpr int kMessagePathTooLong = 8;
constexpr int kMessageKeyRefused = 9;

constexpr const char* kMethodNames[] = {"SEND", "POST", "CLIP"};

std::string colourPath(int number) { return "/colors/color" + std::to_string(number); }

// A missing setting gives 10. A negative one, such as -1, becomes 30000 rather than wrapping to
// 65535 in the unsigned result.
std::uint16_t waitSetting(std::string_view path) {
    const std::int16_t value = ReadIntSetting(path, 10);
    return static_cast<std::uint16_t>(value < 0 ? 30000 : value);
}

}  // namespace

Config::Config(std::string_view iniName, MessageCatalog& messages, HotKeyNotifier notifyHotKey)
    : messages_(messages), notifyHotKey_(std::move(notifyHotKey)) {
    iniPath = programPath(iniName);
    SetSettingsFile(iniName);

    editorTitles = ReadSetting("/main/title", "");
    std::string database = ReadSetting("/main/adb", "");
    if (database.size() > kMaxPathLength) {
        // A path cut to fit would name another file, and opening it would
        // make a new, empty database there.
        show("CONFIG", kMessagePathTooLong, database.substr(0, 60) + "...");
    } else {
        databasePath = std::move(database);
        if (databasePath.empty()) show("CONFIG", 5);
    }

    helpOnHelpFile = ReadSetting("/main/winhelp", platform::windowsDirectory() + "/winhelp.hlp");

    std::string keySetting = ReadSetting("/main/fkey", "f12");
    UpperCase(keySetting);
    const HotKeySetting parsed = parseHotKeySetting(keySetting);
    if (parsed.unknownItem) show("COMMON", 5);
    // Without a usable F item the key becomes F12 alone, written back, so the
    // file, the program and the hook all hold the same key.
    HotKeyResult result = HotKeyResult::BadKey;
    // BadKey is also the starting value, so a setting with no key item takes the same fallback as
    // one naming an unusable key.
    if (!parsed.keyItem.empty()) result = applyHotKey(parsed.keyItem, parsed.modifiers);
    if (result == HotKeyResult::BadKey) {
        // An unknown item has already brought up this message, so it is not shown twice for one
        // setting.
        if (!parsed.unknownItem) show("COMMON", 5);
        if (applyHotKey("F12", 0) == HotKeyResult::NotSaved) hotKeyModifiers = 0;
    } else if (result == HotKeyResult::NotSaved) {
        // The file could not be rewritten but still holds this key, as the hook reads it.
        hotKey = parsed.key;
        hotKeyModifiers = parsed.modifiers & (kHotKeyAlt | kHotKeyCtrl | kHotKeyShift);
    }

    // Odd entries default to black and even ones to white, so color1 and color2 give black text on
    // a white area.
    for (int number = 1; number <= kColourCount; ++number)
        colours[static_cast<std::size_t>(number - 1)] =
            ReadColourSetting(colourPath(number), number % 2 ? RGB(0, 0, 0) : RGB(255, 255, 255));
    // Gives restoreColours a valid copy before anyone has edited a colour.
    saveColours();
    recolourMode = 0;

    std::string method = ReadSetting("/main/xmit", "CLIP");
    UpperCase(method);
    // Set before the comparisons, so an unrecognised value brings up a message but still leaves a
    // usable method.
    transmissionMethod = kTransmitClip;
    if (method == "SEND") transmissionMethod = kTransmitSend;
    else if (method == "POST") transmissionMethod = kTransmitPost;
    else if (method != "CLIP") show("CONFIG", 6);

    paceInterval = waitSetting("/main/pwait");
    pasteWait = waitSetting("/main/vwait");
}

Config::~Config() {
    bool saved = true;
    // The write stands before "&& saved", so one failure does not skip the remaining colours, and
    // a single message covers them all.
    for (int number = 1; number <= kColourCount; ++number)
        saved = WriteSetting(colourPath(number), FormatColour(colour(number))) && saved;
    if (!saved) show("CONFIG", kMessageNotSaved, iniPath);
}

bool Config::setDatabase(std::string_view path) {
    if (path.size() > kMaxPathLength) {
        show("CONFIG", kMessagePathTooLong, std::string(path.substr(0, 60)) + "...");
        return false;
    }
    databasePath.assign(path);
    // databasePath keeps the new path even when this write fails and false is returned.
    return write("/main/adb", databasePath);
}

bool Config::setEditorTitles(std::string_view titles) {
    editorTitles.assign(titles);
    return write("/main/title", editorTitles);
}

bool Config::setHotKey(std::string_view token, std::uint16_t modifiers) {
    return applyHotKey(token, modifiers) == HotKeyResult::Set;
}

Config::HotKeyResult Config::applyHotKey(std::string_view token, std::uint16_t modifiers) {
    const std::uint8_t key = functionKeyOf(token);
    if (key == 0) return HotKeyResult::BadKey;
    // Drops other bits before they can reach the field or the file.
    modifiers &= kHotKeyAlt | kHotKeyCtrl | kHotKeyShift;
    // The raw text is kept so that a refused key puts the setting back exactly as it was spelled;
    // when it is empty, the old key is formatted afresh.
    const std::string before = ReadSetting("/main/fkey", "");
    const std::uint8_t oldKey = hotKey;
    const std::uint16_t oldModifiers = hotKeyModifiers;
    hotKey = key;
    hotKeyModifiers = modifiers;
    // The file first: the hook reads the new key from it.
    if (!write("/main/fkey", formatHotKeySetting(key, modifiers))) {
        hotKey = oldKey;
        hotKeyModifiers = oldModifiers;
        return HotKeyResult::NotSaved;
    }
    // With no notifier installed, a key that has been written counts as set.
    if (!notifyHotKey_ || notifyHotKey_()) return HotKeyResult::Set;

    // The hook could not take the key (another program holds it) and keeps
    // the old one: the file and this Config go back to it as well.
    hotKey = oldKey;
    hotKeyModifiers = oldModifiers;
    WriteSetting("/main/fkey", before.empty() ? formatHotKeySetting(oldKey, oldModifiers) : before);
    show("CONFIG", kMessageKeyRefused, formatHotKeySetting(key, modifiers));
    return HotKeyResult::Refused;
}

bool Config::setTransmissionMethod(std::uint16_t method) {
    // The method indexes kMethodNames, so 3 and above must be turned away before the lookup.
    if (method > kTransmitClip) return false;
    transmissionMethod = method;
    return write("/main/xmit", kMethodNames[method]);
}

bool Config::write(std::string_view path, std::string_view value) {
    if (WriteSetting(path, value)) return true;
    show("CONFIG", kMessageNotSaved, iniPath);
    return false;
}

void Config::show(std::string_view module, int number) { messages_.show(messages_.mainWindow(), module, number); }

void Config::show(std::string_view module, int number, const std::string& argument) {
    messages_.show(messages_.mainWindow(), module, number, argument);
}
