/*
 * Registers one custom shortcut in GNOME's settings and replays its press to the hook. A grab
 * fills in the shortcut's entry at a fixed path and then adds that path to the desktop's list;
 * remove undoes both, and is reached from ungrab and from the destructor. written_ joins the two
 * sides: it is set at the end of a successful grab, and while it is false remove and pressed do
 * nothing.
 */
#include "gnome_shortcut.h"

#include "../../win16_keys.h"

#include <gio/gio.h>

#include <memory>
#include <vector>

namespace platform::wayland {

namespace {

struct ObjectUnref {
    void operator()(void* p) const {
        if (p) g_object_unref(p);
    }
};
using Settings = std::unique_ptr<GSettings, ObjectUnref>;

// TRUE makes the look-up search the parent sources too. It returns a reference of our own, which
// is dropped at once because only the schema's existence matters.
bool hasSchema(const char* id) {
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    if (!source) return false;
    GSettingsSchema* schema = g_settings_schema_source_lookup(source, id, TRUE);
    if (!schema) return false;
    g_settings_schema_unref(schema);
    return true;
}

// Only once the schemas are known to be there: GSettings ends a program that asks for a missing one.
Settings listSettings() { return Settings(g_settings_new(GnomeShortcut::kListSchema)); }
Settings bindingSettings() {
    return Settings(g_settings_new_with_path(GnomeShortcut::kBindingSchema, GnomeShortcut::kBindingPath));
}

// The strings are copied out so that GLib's array can be freed before returning.
std::vector<std::string> readList(GSettings* list) {
    std::vector<std::string> out;
    gchar** paths = g_settings_get_strv(list, GnomeShortcut::kListKey);
    for (gchar** p = paths; p && *p; ++p) out.emplace_back(*p);
    g_strfreev(paths);
    return out;
}

// raw only borrows the strings' pointers, so paths must stay unchanged until the call returns; the
// null at the end is how GLib finds the array's length.
bool writeList(GSettings* list, const std::vector<std::string>& paths) {
    std::vector<const gchar*> raw;
    for (const std::string& p : paths) raw.push_back(p.c_str());
    raw.push_back(nullptr);
    return g_settings_set_strv(list, GnomeShortcut::kListKey, raw.data()) != FALSE;
}

}  // namespace

bool GnomeShortcut::available() { return hasSchema(kListSchema) && hasSchema(kBindingSchema); }

// F1 to F24, letters and digits have names here. VK_F1 + 11 with Shift and Control gives
// "<Shift><Control>F12", and 'A' with Alt gives "<Alt>a".
std::string GnomeShortcut::bindingOf(WORD vk, unsigned modifiers) {
    std::string key;
    if (vk >= VK_F1 && vk <= VK_F1 + 23) key = "F" + std::to_string(vk - VK_F1 + 1);
    else if (vk >= 'A' && vk <= 'Z') key = std::string(1, static_cast<char>(vk - 'A' + 'a'));
    else if (vk >= '0' && vk <= '9') key = std::string(1, static_cast<char>(vk));
    // Returns before any modifier is added, so that callers can test for an unnamed key with
    // empty().
    if (key.empty()) return key;
    std::string combo;
    if (modifiers & Shift) combo += "<Shift>";
    if (modifiers & Control) combo += "<Control>";
    if (modifiers & Alt) combo += "<Alt>";
    return combo + key;
}

std::string GnomeShortcut::commandLine(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words) {
        gchar* quoted = g_shell_quote(w.c_str());
        if (!line.empty()) line += ' ';
        line += quoted;
        g_free(quoted);
    }
    return line;
}

GnomeShortcut::~GnomeShortcut() { remove(); }

bool GnomeShortcut::grab(WORD vk, unsigned modifiers, std::string& why) {
    const std::string binding = bindingOf(vk, modifiers);
    if (binding.empty()) {
        why = "GNOME's shortcuts have no name for this key";
        return false;
    }
    if (!available()) {
        why = "the desktop keeps no custom shortcuts (GNOME's settings are not installed)";
        return false;
    }
    Settings shortcut = bindingSettings();
    const std::string command = commandLine(command_);
    // The entry is filled in before its path joins the list, so the desktop does not find a listed
    // shortcut that has no command or binding yet.
    if (!g_settings_set_string(shortcut.get(), "name", kName) ||
        !g_settings_set_string(shortcut.get(), "command", command.c_str()) ||
        !g_settings_set_string(shortcut.get(), "binding", binding.c_str())) {
        why = "the desktop's settings refused the shortcut";
        return false;
    }
    Settings list = listSettings();
    std::vector<std::string> paths = readList(list.get());
    // The path may be listed already, from an earlier grab for instance; adding it only when
    // absent keeps it from appearing twice.
    bool listed = false;
    for (const std::string& p : paths) listed = listed || p == kBindingPath;
    if (!listed) {
        paths.emplace_back(kBindingPath);
        if (!writeList(list.get(), paths)) {
            why = "the desktop's settings refused the shortcut";
            return false;
        }
    }
    // GSettings writes in the background, so this waits until the changes have gone out.
    g_settings_sync();
    virtualKey_ = vk;
    modifiers_ = modifiers;
    written_ = true;
    return true;
}

// Only the pair from the last successful grab takes the shortcut away; any other pair is ignored.
void GnomeShortcut::ungrab(WORD vk, unsigned modifiers) {
    if (vk == virtualKey_ && modifiers == modifiers_) remove();
}

void GnomeShortcut::remove() {
    if (!written_) return;
    // Cleared first, so that the destructor's call after an ungrab returns at once.
    written_ = false;
    Settings list = listSettings();
    std::vector<std::string> paths = readList(list.get()), kept;
    // The other custom shortcuts keep their places, and the list is written back only if ours was
    // in it.
    for (const std::string& p : paths)
        if (p != kBindingPath) kept.push_back(p);
    if (kept.size() != paths.size()) writeList(list.get(), kept);
    Settings shortcut = bindingSettings();
    for (const char* key : {"name", "command", "binding"}) g_settings_reset(shortcut.get(), key);
    g_settings_sync();
}

// The hook gets a press with an LPARAM of 1, then a release with the same value and bit 31 set.
// Both calls fall between the two holding_ calls, so the modifiers count as held for the release
// as well.
void GnomeShortcut::pressed() {
    if (!written_ || !hook_) return;
    const LPARAM press = 1;
    if (holding_) holding_(static_cast<int>(modifiers_));
    hook_(virtualKey_, press);
    hook_(virtualKey_, press | (static_cast<LPARAM>(1) << 31));
    if (holding_) holding_(-1);
}

}  // namespace platform::wayland
