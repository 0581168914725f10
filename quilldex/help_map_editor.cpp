#include "help_map_editor.h"

#include "config_resources.h"
#include "lookup_text.h"
#include "mapping_entry_dialog.h"
#include "quilldex_messages.h"
#include "tutor.h"

#include "core/string_helpers.h"
#include "ui/centre_window.h"
#include "ui/checked_calls.h"

#include <cstring>

using namespace config_ids;

namespace {

constexpr COLORREF kCyan = RGB(0, 255, 255);
constexpr int kNotSaved = 7;
constexpr int kReplaceMapping = 14;
constexpr int kTipTopic = 11;
constexpr DWORD kHelpContext = 40;

// A value or, with a null key, the list of keys: read whole, the buffer
// growing until the text fits.
std::string readWhole(const char* key, const std::string& iniPath) {
    // GetPrivateProfileString reports a cut text by its count: size - 1 for a value, size - 2 for
    // a key list, which ends in two nulls. A value of 300 characters fills the first buffer of
    // 301, counts as cut and is read again with 602. Past 16 MB the loop stops growing and gives
    // what it has.
    for (std::size_t size = key ? 301 : 2048;; size *= 2) {
        std::string buffer(size, '\0');
        const int got = GetPrivateProfileString(HelpMapEditor::kSection, key, "", buffer.data(),
                                                static_cast<int>(size), iniPath.c_str());
        const bool cut = key ? static_cast<std::size_t>(got) >= size - 1 : static_cast<std::size_t>(got) >= size - 2;
        if (!cut || size > (1u << 24)) {
            buffer.resize(static_cast<std::size_t>(got < 0 ? 0 : got));
            return buffer;
        }
    }
}

}  // namespace

void runHelpMapEditor(HWND owner, ConfigServices& services) {
    HelpMapEditor editor(services);
    editor.run(owner);
}

std::vector<HelpMapEditor::Mapping> HelpMapEditor::readMappings(const std::string& iniPath) {
    std::vector<Mapping> out;
    const std::string keys = readWhole(nullptr, iniPath);
    for (std::size_t at = 0; at < keys.size();) {
        std::string key(keys.c_str() + at);
        // Keys are separated by nulls, so the step must use the untrimmed length: with "a", null,
        // "bc" the reads start at 0 and 2. Trimming first would land inside a key.
        at += key.size() + 1;
        TrimSpaces(key);
        if (key.empty()) continue;
        out.push_back(Mapping{key, readWhole(key.c_str(), iniPath)});
    }
    return out;
}

HelpMapEditor::HelpMapEditor(ConfigServices& services) : DialogObject(kCyan), services_(services) {}

void HelpMapEditor::run(HWND owner) {
    addConfigResources();
    runModal(owner, "DLGEDITAPI");
}

BOOL HelpMapEditor::initialise(HWND) {
    list_ = GetDlgItem(dialog_, kMappingList);
    fill();
    CentreWindow(dialog_, 1);
    PostMessage(dialog_, kUmShowTip, 0, 0);
    if (SendMessage(list_, LB_GETCOUNT, 0, 0) > 0) SendMessage(list_, LB_SETCURSEL, 0, 0);
    return TRUE;
}

void HelpMapEditor::fill() {
    SendMessage(list_, LB_RESETCONTENT, 0, 0);
    for (const Mapping& m : readMappings(services_.config.iniPath)) {
        const std::string entry = m.key + "=" + m.value;
        SendMessage(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    }
}

// Finds the row by key, not by position, because the list box may order its rows differently from
// the file. Case is ignored, as ini keys are matched that way. Without a match the refilled list
// stays unselected.
void HelpMapEditor::select(const std::string& key) {
    const long count = static_cast<long>(SendMessage(list_, LB_GETCOUNT, 0, 0));
    for (long i = 0; i < count; ++i) {
        std::string text(static_cast<std::size_t>(SendMessage(list_, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0)) + 1,
                         '\0');
        SendMessage(list_, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
        text.resize(std::strlen(text.c_str()));
        if (sameIgnoringCase(std::string_view(text).substr(0, text.find('=')), key)) {
            SendMessage(list_, LB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

// Gives false and leaves out untouched when no row is selected, as LB_GETCURSEL is then negative.
bool HelpMapEditor::selected(Mapping& out) const {
    const LRESULT index = SendMessage(list_, LB_GETCURSEL, 0, 0);
    if (index < 0) return false;
    const LRESULT length = SendMessage(list_, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length < 0) return false;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessage(list_, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(std::strlen(text.c_str()));
    // A key never holds '=', so the first one ends it; the value keeps any others.
    const std::size_t equals = text.find('=');
    out.key = text.substr(0, equals);
    out.value = equals == std::string::npos ? std::string() : text.substr(equals + 1);
    return true;
}

// A null value deletes the key's line instead of writing one. A failure is shown to the user here,
// so callers need only look at the result.
bool HelpMapEditor::write(const std::string& key, const char* value) {
    if (WritePrivateProfileString(kSection, key.c_str(), value, services_.config.iniPath.c_str())) return true;
    services_.messages.show(dialog_, "CONFIG", kNotSaved, services_.config.iniPath);
    return false;
}

// An empty oldKey means a new entry. Respelling "foo" as "FOO" passes unasked, since it is the
// same ini key, but taking a key that another mapping holds asks first; a nonzero answer means go
// on.
bool HelpMapEditor::mayReplace(const std::string& key, const std::string& oldKey) {
    if (!oldKey.empty() && sameIgnoringCase(key, oldKey)) return true;
    for (const Mapping& m : readMappings(services_.config.iniPath))
        if (sameIgnoringCase(m.key, key))
            return services_.messages.show(dialog_, "CONFIG", kReplaceMapping, m.key) != 0;
    return true;
}

void HelpMapEditor::add() {
    MappingEntryDialog entry(services_, {}, {});
    if (!entry.run(dialog_)) return;
    // Another version's help file is not overwritten unasked.
    if (!mayReplace(entry.key(), {})) return;
    write(entry.key(), entry.value().c_str());
    fill();
    select(entry.key());
}

void HelpMapEditor::modify() {
    Mapping old;
    if (!selected(old)) return;
    MappingEntryDialog entry(services_, old.key, old.value);
    if (!entry.run(dialog_)) return;
    // Compared with case, so that a change of spelling alone still counts as a change.
    if (entry.key() == old.key && entry.value() == old.value) return;
    if (!mayReplace(entry.key(), old.key)) return;
    bool saved = true;
    if (entry.key() != old.key && sameIgnoringCase(entry.key(), old.key)) {
        // Only the spelling changes: the old line goes first, or it would be the one rewritten.
        saved = write(old.key, nullptr) && write(entry.key(), entry.value().c_str());
    } else {
        // The new entry first, so that a failed write loses nothing.
        saved = write(entry.key(), entry.value().c_str());
        // Renaming "abc" to "xyz" writes xyz, then deletes abc. When only the value changed the
        // key is the same, and deleting it would remove the line just written.
        if (saved && entry.key() != old.key) write(old.key, nullptr);
    }
    fill();
    select(saved ? entry.key() : old.key);
}

void HelpMapEditor::remove() {
    Mapping old;
    // Taken before fill empties the list and drops the selection.
    const LRESULT index = SendMessage(list_, LB_GETCURSEL, 0, 0);
    if (!selected(old)) return;
    write(old.key, nullptr);
    fill();
    // The row after the deleted one moves up into its place: of rows 0 to 2, deleting 1 selects
    // the former 2. After deleting the last row the index equals the count and nothing is
    // selected.
    if (index < SendMessage(list_, LB_GETCOUNT, 0, 0)) SendMessage(list_, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

BOOL HelpMapEditor::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kUmShowTip:
        if (services_.tutor) services_.tutor->showTip(dialog_, kTipTopic);
        return TRUE;
    case WM_COMMAND: {
        const WORD code = HIWORD(static_cast<DWORD>(lParam));
        if (wParam == kMappingList) {
            if (code == LBN_DBLCLK) modify();
            return TRUE;
        }
        if (code != BN_CLICKED) return FALSE;
        switch (wParam) {
        case IDOK:
        case IDCANCEL:
            end(1);
            return TRUE;
        case kMappingModify:
            modify();
            return TRUE;
        case kMappingAdd:
            add();
            return TRUE;
        case kMappingDelete:
            remove();
            return TRUE;
        case kMappingHelp:
            if (services_.showHelp) services_.showHelp(dialog_, kHelpContext);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}
