#include "mapping_entry_dialog.h"

#include "config_resources.h"

#include "core/string_helpers.h"
#include "ui/centre_window.h"
#include "ui/checked_calls.h"

using namespace config_ids;

namespace {

constexpr COLORREF kCyan = RGB(0, 255, 255);
constexpr int kBadKey = 12;
constexpr int kBadValue = 13;

}  // namespace

bool MappingEntryDialog::acceptableKey(const std::string& key) {
    if (IsBlank(key)) return false;
    if (key.find_first_of("=\r\n") != std::string::npos) return false;
    // Depends on the IsBlank test above: key[first] needs a character that is neither space nor
    // tab.
    std::size_t first = key.find_first_not_of(" \t");
    return key[first] != '[' && key[first] != ';';
}

bool MappingEntryDialog::acceptableValue(const std::string& value) {
    return value.find_first_of("\r\n") == std::string::npos;
}

MappingEntryDialog::MappingEntryDialog(ConfigServices& services, std::string key, std::string value)
    : DialogObject(kCyan), services_(services), key_(std::move(key)), value_(std::move(value)) {}

bool MappingEntryDialog::run(HWND owner) {
    addConfigResources();
    return runModal(owner, "DLGAPIADD") != 0;
}

BOOL MappingEntryDialog::initialise(HWND) {
    SetDlgItemText(dialog_, kMappingKey, key_.c_str());
    SetDlgItemText(dialog_, kMappingFile, value_.c_str());
    CentreWindow(dialog_, 2);
    return TRUE;
}

std::string MappingEntryDialog::fieldText(int id) const {
    HWND field = GetDlgItem(dialog_, id);
    // The length leaves out the terminating null, so the buffer is one longer; the resize to the
    // copied count cuts the null off again.
    std::string text(static_cast<std::size_t>(GetWindowTextLength(field)) + 1, '\0');
    const int length = GetWindowText(field, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(length < 0 ? 0 : length));
    return text;
}

void MappingEntryDialog::accept() {
    std::string key = fieldText(kMappingKey), value = fieldText(kMappingFile);
    TrimSpaces(key);
    TrimSpaces(value);
    const int refused = !acceptableKey(key) ? kMappingKey : !acceptableValue(value) ? kMappingFile : 0;
    if (refused) {
        services_.messages.show(dialog_, "CONFIG", refused == kMappingKey ? kBadKey : kBadValue);
        HWND field = GetDlgItem(dialog_, refused);
        SetFocus(field);
        SendMessage(field, EM_SETSEL, 0, MAKELONG(0, -1));
        return;
    }
    key_ = std::move(key);
    value_ = std::move(value);
    end(1);
}

BOOL MappingEntryDialog::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_COMMAND:
        if (HIWORD(static_cast<DWORD>(lParam)) != BN_CLICKED) return FALSE;
        if (wParam == IDOK) {
            accept();
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            end(0);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}
