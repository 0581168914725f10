#include "setup_dialog.h"

#include "colour_window.h"
#include "config_recolouring.h"
#include "config_resources.h"
#include "help_map_editor.h"
#include "quilldex_messages.h"
#include "recolour_sample.h"
#include "tutor.h"

#include "core/hot_key_setting.h"
#include "core/path_helpers.h"
#include "core/string_helpers.h"
#include "ui/centre_window.h"
#include "ui/help_integration.h"
#include "ui/ui_context.h"
#include "ui/checked_calls.h"

using namespace config_ids;

namespace {

constexpr COLORREF kCyan = RGB(0, 255, 255);
constexpr const char* kModule = "CONFIG";
constexpr int kBadExtension = 1;
constexpr int kBadFunctionKey = 3;
constexpr int kBlankDatabase = 10;
constexpr int kConsoleKey = 11;
constexpr int kColoursNotSaved = 7;
constexpr int kTipTopic = 10;
constexpr DWORD kHelpContext = 14;
// The palette boxes the colour window starts on: black text, white background.
constexpr int kFirstTextBox = 10;
constexpr int kFirstBackgroundBox = 0;

}  // namespace

bool runSetupDialog(HWND owner, ConfigServices& services) {
    SetupDialog dialog(services);
    return dialog.run(owner);
}

SetupDialog::SetupDialog(ConfigServices& services)
    : DialogObject(kCyan), services_(services), recolouring_(services.config) {}

SetupDialog::~SetupDialog() {
    // help_ exists only once help was asked for through this dialog, so otherwise there is no
    // place to put back.
    if (help_) help_->RestoreHelpPosition();
}

bool SetupDialog::run(HWND owner) {
    addConfigResources();
    ColourWindow::registerClass();
    // Without the program's own help, the dialogs ask the help file beside it.
    const bool ownHelp = !services_.showHelp;
    if (ownHelp) services_.showHelp = [this](HWND window, DWORD context) { showHelp(window, context); };
    const bool accepted = runModal(owner, "DLGCONFIG") == 1;
    if (ownHelp) services_.showHelp = nullptr;
    return accepted;
}

void SetupDialog::showHelp(HWND window, DWORD context) {
    // Made on the first request only, so the saved position is the one from before this dialog's
    // first help window and later requests do not overwrite it.
    if (!help_) {
        help_ = std::make_unique<HelpIntegration>(services_.config.iniPath);
        help_->SaveHelpPosition("apihelp.hlp");
    }
    help_->ShowHelpContext(window, context);
}

BOOL SetupDialog::initialise(HWND) {
    Config& config = services_.config;
    // The settings' own messages (a key the hook refuses) come over the dialog.
    savedMessageOwner_ = services_.messages.mainWindow();
    services_.messages.setMainWindow(dialog_);
    windowList().push(dialog_);
    config.colourWindow = HWND();
    config.sampleWindow = HWND();
    SetButtonRecolouring(&recolouring_);

    SendDlgItemMessage(dialog_, kDatabase, EM_LIMITTEXT, kMaxDatabaseField, 0);
    SendDlgItemMessage(dialog_, kEditorTitles, EM_LIMITTEXT, kMaxTitlesField, 0);
    SetDlgItemText(dialog_, kDatabase, config.databasePath.c_str());
    SetDlgItemText(dialog_, kEditorTitles, config.editorTitles.c_str());

    for (int key = 1; key <= 12; ++key) {
        const std::string name = "F" + std::to_string(key);
        SendDlgItemMessage(dialog_, kFunctionKey, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    }
    SendDlgItemMessage(dialog_, kFunctionKey, CB_LIMITTEXT, 8, 0);
    const std::string current = "F" + std::to_string(config.hotKey - 111);
    SetDlgItemText(dialog_, kFunctionKey, current.c_str());

    CheckDlgButton(dialog_, kShift, (config.hotKeyModifiers & kHotKeyShift) ? 1 : 0);
    CheckDlgButton(dialog_, kAlt, (config.hotKeyModifiers & kHotKeyAlt) ? 1 : 0);
    CheckDlgButton(dialog_, kCtrl, (config.hotKeyModifiers & kHotKeyCtrl) ? 1 : 0);
    CheckDlgButton(dialog_, kPost, config.transmissionMethod == kTransmitPost ? 1 : 0);
    CheckDlgButton(dialog_, kSend, config.transmissionMethod == kTransmitSend ? 1 : 0);
    CheckDlgButton(dialog_, kClipboard, config.transmissionMethod == kTransmitClip ? 1 : 0);

    CentreWindow(dialog_, 0);
    PostMessage(dialog_, kUmShowTip, 0, 0);
    return TRUE;
}

std::string SetupDialog::fieldText(int id) const {
    HWND field = GetDlgItem(dialog_, id);
    // One place more than the length for the closing zero, which the resize drops again. For "F5"
    // the buffer is 3, GetWindowText returns 2 and the result has 2 characters; an empty field
    // gives an empty string.
    std::string text(static_cast<std::size_t>(GetWindowTextLength(field)) + 1, '\0');
    const int length = GetWindowText(field, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(length < 0 ? 0 : length));
    return text;
}

// Shows the message first and moves the focus after it, since the message box takes the focus
// while it is up. In the database and function key fields the whole text is selected (start 0, end
// -1), so typing replaces it; other controls only get the focus.
void SetupDialog::refuse(int number, int focusId) {
    services_.messages.show(dialog_, kModule, number);
    HWND field = GetDlgItem(dialog_, focusId);
    SetFocus(field);
    if (focusId == kDatabase) SendMessage(field, EM_SETSEL, 0, MAKELONG(0, -1));
    if (focusId == kFunctionKey) SendMessage(field, CB_SETEDITSEL, 0, MAKELONG(0, -1));
}

void SetupDialog::accept() {
    Config& config = services_.config;

    std::string database = fieldText(kDatabase);
    TrimSpaces(database);
    if (database.empty()) {
        refuse(kBlankDatabase, kDatabase);
        return;
    }
    if (!hasDatabaseExtension(database)) {
        refuse(kBadExtension, kDatabase);
        return;
    }
    SetDlgItemText(dialog_, kDatabase, database.c_str());
    if (database != config.databasePath && !config.setDatabase(database)) return;

    std::string titles = fieldText(kEditorTitles);
    if (titles != config.editorTitles && !config.setEditorTitles(titles)) return;

    std::string key = fieldText(kFunctionKey);
    TrimSpaces(key);
    UpperCase(key);
    if (functionKeyOf(key) == 0) {
        refuse(kBadFunctionKey, kFunctionKey);
        return;
    }
    SetDlgItemText(dialog_, kFunctionKey, key.c_str());
    std::uint16_t modifiers = 0;
    if (IsDlgButtonChecked(dialog_, kShift)) modifiers |= kHotKeyShift;
    if (IsDlgButtonChecked(dialog_, kAlt)) modifiers |= kHotKeyAlt;
    if (IsDlgButtonChecked(dialog_, kCtrl)) modifiers |= kHotKeyCtrl;
    // Ctrl+Alt with a function key switches to a text console before any
    // program sees it, so such a hot key would never work.
    if ((modifiers & kHotKeyCtrl) && (modifiers & kHotKeyAlt)) {
        refuse(kConsoleKey, kCtrl);
        return;
    }
    // The settings show why a key was not taken (not saved, or held by another program).
    if (!config.setHotKey(key, modifiers)) return;

    std::uint16_t method = kTransmitClip;
    if (IsDlgButtonChecked(dialog_, kPost)) method = kTransmitPost;
    else if (IsDlgButtonChecked(dialog_, kSend)) method = kTransmitSend;
    if (!config.setTransmissionMethod(method)) return;

    finish(true);
}

void SetupDialog::finish(bool accepted) {
    Config& config = services_.config;
    // Each window goes once: a handle already gone is not destroyed again.
    if (config.sampleWindow && IsWindow(config.sampleWindow)) DestroyWindow(config.sampleWindow);
    if (config.colourWindow && IsWindow(config.colourWindow)) DestroyWindow(config.colourWindow);
    config.sampleWindow = HWND();
    config.colourWindow = HWND();
    if (config.recolourMode) {
        config.recolourMode = 0;
        if (!writeChangedColours(config)) services_.messages.show(dialog_, kModule, kColoursNotSaved, config.iniPath);
        config.saveColours();
        if (services_.mainWindow) ShowWindow(services_.mainWindow, SW_SHOWNORMAL);
    }
    SetButtonRecolouring(nullptr);
    windowList().remove(dialog_);
    services_.messages.setMainWindow(savedMessageOwner_);
    end(accepted ? 1 : 0);
}

// Hides the main window and the dialog and puts the sample and the colour window in their place. A
// second call while the mode is on does nothing, so there is never a second pair of windows from
// here.
void SetupDialog::startRecolouring() {
    Config& config = services_.config;
    if (config.recolourMode) return;
    if (services_.mainWindow) ShowWindow(services_.mainWindow, SW_HIDE);
    ShowWindow(dialog_, SW_HIDE);
    config.recolourMode = 1;
    // What Cancel in the colour window goes back to: the colours as they are now.
    config.saveColours();
    // The services may supply their own way to open the sample; otherwise the function window of
    // this program is used.
    const auto& open = services_.openSample;
    config.sampleWindow = open ? open(services_.mainWindow, kSampleRecord)
                               : openRecolourSample(services_.mainWindow, kSampleRecord);
    auto* colours = new ColourWindow(services_, dialog_, kFirstTextBox, kFirstBackgroundBox);
    // Only the handle is kept; end() and endRecolouring() reach the colour window through it.
    config.colourWindow = colours->window();
}

// Answers kUmColorsDone from the colour window. The sample is sent WM_CLOSE, so its own close
// handling has run before its handle is dropped. With the mode already off, a repeated message
// changes nothing.
void SetupDialog::endRecolouring() {
    Config& config = services_.config;
    if (!config.recolourMode) return;
    if (config.sampleWindow && IsWindow(config.sampleWindow)) SendMessage(config.sampleWindow, WM_CLOSE, 0, 0);
    if (config.colourWindow && IsWindow(config.colourWindow)) DestroyWindow(config.colourWindow);
    config.sampleWindow = HWND();
    config.colourWindow = HWND();
    config.recolourMode = 0;
    if (services_.mainWindow) ShowWindow(services_.mainWindow, SW_SHOWNORMAL);
    ShowWindow(dialog_, SW_SHOWNORMAL);
    // Set after the dialog is visible again, and on the button that started the recolouring, so
    // the user goes on where they left off.
    SetFocus(GetDlgItem(dialog_, kColours));
    // Kept now, so an end of the program without its last writes keeps them.
    if (!writeChangedColours(config)) services_.messages.show(dialog_, kModule, kColoursNotSaved, config.iniPath);
    config.saveColours();
}

LRESULT SetupDialog::colour(WPARAM wParam, LPARAM lParam) {
    const WORD kind = HIWORD(static_cast<DWORD>(lParam));
    if (kind != CTLCOLOR_DLG && kind != CTLCOLOR_STATIC && kind != CTLCOLOR_BTN) return FALSE;
    HDC dc = HDC(static_cast<WORD>(wParam));
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, kCyan);
    HWND control = HWND(LOWORD(static_cast<DWORD>(lParam)));
    if (kind == CTLCOLOR_BTN && (GetWindowLong(control, GWL_STYLE) & BS_TYPEMASK) == BS_GROUPBOX) {
        SetBkMode(dc, TRANSPARENT);
        return GetStockObject(NULL_BRUSH).value;
    }
    return brush().value;
}

BOOL SetupDialog::closing() {
    finish(false);
    return TRUE;
}

BOOL SetupDialog::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case kUmShowTip:
        if (services_.tutor) services_.tutor->showTip(dialog_, kTipTopic);
        return TRUE;
    case kUmColorsDone:
        endRecolouring();
        return TRUE;
    case kUmRaise:
        if (IsWindowVisible(dialog_)) BringWindowToTop(dialog_);
        return TRUE;
    case WM_COMMAND: {
        // Buttons act on a plain click only.
        const WORD code = HIWORD(static_cast<DWORD>(lParam));
        switch (wParam) {
        case IDOK:
            if (code == BN_CLICKED) accept();
            return TRUE;
        case IDCANCEL:
            if (code == BN_CLICKED) finish(false);
            return TRUE;
        case kColours:
            if (code == BN_CLICKED) startRecolouring();
            return TRUE;
        case kHelpMappings:
            if (code == BN_CLICKED) runHelpMapEditor(dialog_, services_);
            return TRUE;
        case kSetupHelp:
            if (code == BN_CLICKED && services_.showHelp) services_.showHelp(dialog_, kHelpContext);
            return TRUE;
        default:
            return FALSE;
        }
    }
    default:
        return FALSE;
    }
}
