/*
 * Implements the Open and Save As common dialogs on top of the dialog manager. runFileDialog
 * checks the caller's OPENFILENAME, builds a FileDialogRun on its stack and runs a modal dialog,
 * whose procedure reaches that run through DWL_USER. The run holds the folder, the filters and the
 * typed patterns; fill turns them into the two lists, and confirm decides whether OK enters a
 * folder, changes the pattern or delivers a file. Failure codes end up in the process-wide
 * commonDialogError, which CommDlgExtendedError returns.
 */
#include "file_dialogs.h"

#include "../user/user.h"
#include "dialog_calls.h"
#include "dialog_state.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;
using namespace platform::resources;

namespace {

// Order matters: a label's mnemonic moves the focus on to the next control that can take it, so
// labels stand ahead of their fields and lists. The folder text has SS_NOPREFIX so that an & in a
// path shows as itself. The folder list has no LBS_SORT, because fill sorts the names itself and
// keeps [..] on top.
constexpr DialogItemTemplate kFileItems[] = {
    LText("File &Name:", 1090, 6, 6, 76, 9),
    EditText(kFileNameField, 6, 16, 90, 12, ES_AUTOHSCROLL),
    ListBox(kFileList, 6, 32, 90, 68, LBS_SORT | WS_VSCROLL | WS_TABSTOP),
    LText("&Directories:", 1091, 110, 6, 92, 9),
    LText("", kFolderText, 110, 18, 92, 9, SS_NOPREFIX),
    ListBox(kFolderList, 110, 32, 92, 68, WS_VSCROLL | WS_TABSTOP),
    LText("List Files of &Type:", 1089, 6, 104, 90, 9),
    ComboBox(kFilterList, 6, 114, 90, 36, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
    DefPushButton("OK", IDOK, 208, 6, 50, 14, WS_GROUP),
    PushButton("Cancel", IDCANCEL, 208, 24, 50, 14, WS_GROUP),
};
constexpr DialogTemplate kFileDialog{
    "QUILLFILEDIALOG", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 264, 134, "", "MS Sans Serif", 8,
    kFileItems};

struct Filter {
    std::string description;
    std::vector<std::string> patterns;
};

// What one run of the dialog works with; it lives on the caller's stack.
struct FileDialogRun {
    OPENFILENAME* ofn = nullptr;
    bool save = false;
    fs::path folder;
    std::vector<Filter> filters;
    std::vector<std::string> typedPatterns;  // a pattern typed into the name field
    DWORD error = 0;
};

// Matches the whole name by recursion. With "*.txt" and "a.TXT" the star first stands for nothing,
// which fails on "a", then takes "a", and the rest matches. The "*.*" test also sees the remainder
// of a longer pattern, so "a*.*" takes "abc" too.
bool globMatch(const char* pattern, const char* name) {
    // '*' and '?' with letters compared ignoring case; "*.*" also takes names without a dot.
    if (std::strcmp(pattern, "*.*") == 0) return true;
    if (!*pattern) return !*name;
    if (*pattern == '*') {
        // Tries the rest of the pattern at each position up to and including the end of the name,
        // so a trailing star can stand for nothing.
        for (const char* n = name;; ++n) {
            if (globMatch(pattern + 1, n)) return true;
            if (!*n) return false;
        }
    }
    if (!*name) return false;
    if (*pattern != '?' && std::tolower(static_cast<unsigned char>(*pattern)) !=
                               std::tolower(static_cast<unsigned char>(*name)))
        return false;
    return globMatch(pattern + 1, name + 1);
}

std::vector<std::string> splitPatterns(const std::string& text) {
    std::vector<std::string> out;
    std::string current;
    for (char c : text) {
        if (c == ';' || c == ' ') {
            if (!current.empty()) out.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.empty()) out.push_back(current);
    return out;
}

// The list is a run of zero-terminated pairs, description then patterns, closed by an empty
// string: "Text\0*.txt;*.doc\0\0" gives one filter with two patterns. A null list gives none.
std::vector<Filter> readFilters(const char* list) {
    std::vector<Filter> out;
    if (!list) return out;
    while (*list) {
        Filter f;
        f.description = list;
        list += std::strlen(list) + 1;
        // A description with nothing after it gets "*.*", and reading stops here instead of
        // running past the closing zero.
        if (!*list) {
            f.patterns = {"*.*"};
            out.push_back(f);
            break;
        }
        f.patterns = splitPatterns(list);
        list += std::strlen(list) + 1;
        out.push_back(f);
    }
    return out;
}

// The length leaves out the terminator, so the buffer gets one byte more and is cut back after the
// text arrives. A bad index gives a negative length and so an empty string.
std::string itemText(HWND dialog, int id, LRESULT index, UINT getLen, UINT getText) {
    LRESULT n = SendDlgItemMessage(dialog, id, getLen, static_cast<WPARAM>(index), 0);
    if (n < 0) return std::string();
    std::string s(static_cast<std::size_t>(n) + 1, '\0');
    SendDlgItemMessage(dialog, id, getText, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<std::size_t>(n));
    return s;
}

std::string fieldText(HWND dialog) {
    char buffer[1024];
    GetDlgItemText(dialog, kFileNameField, buffer, sizeof buffer);
    std::string s = buffer;
    // Lets fs::path split a path typed with either kind of slash.
    std::replace(s.begin(), s.end(), '\\', '/');
    while (!s.empty() && s.back() == ' ') s.pop_back();
    while (!s.empty() && s.front() == ' ') s.erase(0, 1);
    return s;
}

// Typed patterns come first, then the selected filter, then "*.*". The result refers into the run
// or to the static fallback, so the run's patterns must not change while a caller still uses it.
const std::vector<std::string>& currentPatterns(HWND dialog, FileDialogRun& run) {
    static const std::vector<std::string> all = {"*.*"};
    if (!run.typedPatterns.empty()) return run.typedPatterns;
    LRESULT at = SendDlgItemMessage(dialog, kFilterList, CB_GETCURSEL, 0, 0);
    if (at >= 0 && static_cast<std::size_t>(at) < run.filters.size()) return run.filters[static_cast<std::size_t>(at)].patterns;
    return all;
}

void fill(HWND dialog, FileDialogRun& run) {
    HWND files = GetDlgItem(dialog, kFileList), folders = GetDlgItem(dialog, kFolderList);
    SendMessage(files, WM_SETREDRAW, FALSE, 0);
    SendMessage(folders, WM_SETREDRAW, FALSE, 0);
    SendMessage(files, LB_RESETCONTENT, 0, 0);
    SendMessage(folders, LB_RESETCONTENT, 0, 0);
    const auto& patterns = currentPatterns(dialog, run);
    std::vector<std::string> subfolders;
    std::error_code ec;
    // The walk reports errors through ec instead of throwing. An error ends it, and the entries
    // read so far are still shown.
    for (fs::directory_iterator it(run.folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            subfolders.push_back(name);
            continue;
        }
        if (!it->is_regular_file(typeError)) continue;
        for (const std::string& p : patterns)
            if (globMatch(p.c_str(), name.c_str())) {
                SendMessage(files, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
                break;
            }
    }
    std::sort(subfolders.begin(), subfolders.end());
    // The root's parent path is the root itself, so the second test is what keeps [..] out there.
    if (run.folder.has_parent_path() && run.folder != run.folder.root_path())
        SendMessage(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("[..]"));
    for (const std::string& f : subfolders) {
        // confirm takes these brackets off again, so the two must change together.
        std::string shown = "[" + f + "]";
        SendMessage(folders, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    }
    SendMessage(files, WM_SETREDRAW, TRUE, 0);
    SendMessage(folders, WM_SETREDRAW, TRUE, 0);
    SetDlgItemText(dialog, kFolderText, run.folder.string().c_str());
}

void enterFolder(HWND dialog, FileDialogRun& run, const fs::path& to) {
    std::error_code ec;
    // Resolves ".." and links. The run's folder changes only after both checks, so a failed move
    // leaves the folder and the lists as they were.
    fs::path target = fs::weakly_canonical(to, ec);
    if (ec || !fs::is_directory(target, ec)) {
        MessageBeep(0);
        return;
    }
    run.folder = target;
    fill(dialog, run);
}

// A question or a warning over the dialog, under the dialog's caption.
int tell(HWND dialog, const std::string& text, UINT type) {
    char caption[128];
    GetWindowText(dialog, caption, sizeof caption);
    return MessageBox(dialog, text.c_str(), caption, type);
}

// Puts the chosen path into the caller's record; false when it does not fit.
bool deliver(FileDialogRun& run, const fs::path& chosen) {
    OPENFILENAME& ofn = *run.ofn;
    std::string full = chosen.string();
    std::string name = chosen.filename().string();
    if (!ofn.lpstrFile || full.size() + 1 > ofn.nMaxFile) {
        run.error = FNERR_BUFFERTOOSMALL;
        if (ofn.lpstrFile && ofn.nMaxFile >= 2) {
            // The size needed, terminator included, goes into the first two bytes of the buffer,
            // capped at 65535. "/tmp/a.txt" has 10 characters and so reports 11.
            WORD needed = static_cast<WORD>(std::min<std::size_t>(full.size() + 1, 0xFFFF));
            std::memcpy(ofn.lpstrFile, &needed, sizeof needed);
        }
        return false;
    }
    std::memcpy(ofn.lpstrFile, full.c_str(), full.size() + 1);
    if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
        std::size_t n = std::min<std::size_t>(name.size(), ofn.nMaxFileTitle - 1u);
        std::memcpy(ofn.lpstrFileTitle, name.c_str(), n);
        ofn.lpstrFileTitle[n] = 0;
    }
    ofn.nFileOffset = static_cast<UINT>(full.size() - name.size());
    std::size_t dot = name.rfind('.');
    // For "/tmp/a.txt" the name starts at 5 and the extension at 7. Without a dot the extension
    // offset points at the terminator.
    ofn.nFileExtension = static_cast<UINT>(dot == std::string::npos ? full.size() : ofn.nFileOffset + dot + 1);
    return true;
}

bool hasWildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// OK: a folder is entered, a pattern becomes the filter, a file is checked
// against the flags and chosen.
void confirm(HWND dialog, FileDialogRun& run) {
    OPENFILENAME& ofn = *run.ofn;
    HWND focus = GetFocus();
    // With the focus in the folder list, OK opens the selected folder and ignores the name field.
    // With nothing selected it goes on to the field.
    if (focus == GetDlgItem(dialog, kFolderList)) {
        LRESULT at = SendMessage(focus, LB_GETCURSEL, 0, 0);
        if (at >= 0) {
            std::string shown = itemText(dialog, kFolderList, at, LB_GETTEXTLEN, LB_GETTEXT);
            std::string name = shown.size() >= 2 ? shown.substr(1, shown.size() - 2) : shown;
            enterFolder(dialog, run, name == ".." ? run.folder.parent_path() : run.folder / name);
            return;
        }
    }
    std::string typed = fieldText(dialog);
    if (typed.empty()) {
        MessageBeep(0);
        return;
    }
    fs::path path(typed);
    if (path.is_relative()) path = run.folder / path;
    if (hasWildcard(path.filename().string())) {
        run.typedPatterns = splitPatterns(path.filename().string());
        enterFolder(dialog, run, path.parent_path());
        return;
    }
    std::error_code ec;
    if (fs::is_directory(path, ec)) {
        enterFolder(dialog, run, path);
        SetDlgItemText(dialog, kFileNameField, "");
        return;
    }
    // Comes after the folder test, so "docs" enters an existing folder instead of becoming
    // "docs.txt". With "txt" as the default, "notes" becomes "notes.txt", while "notes." stays,
    // since a lone dot counts as an extension.
    if (ofn.lpstrDefExt && *ofn.lpstrDefExt && path.extension().empty())
        path += std::string(".") + ofn.lpstrDefExt;
    path = fs::weakly_canonical(path, ec);
    if (ec) path = fs::absolute(fs::path(typed), ec);
    if (!fs::is_directory(path.parent_path(), ec)) {
        if (ofn.Flags & OFN_PATHMUSTEXIST) {
            tell(dialog, path.parent_path().string() + "\nPath does not exist.\nPlease verify the correct path was given.",
                 MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    bool exists = fs::exists(path, ec);
    if (!run.save && !exists) {
        // Tested first, so the question replaces the plain refusal of OFN_FILEMUSTEXIST when both
        // flags are set. With neither flag a missing file is accepted.
        if (ofn.Flags & OFN_CREATEPROMPT) {
            if (tell(dialog, path.string() + "\nThis file does not exist.\nCreate the file?",
                     MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
        } else if (ofn.Flags & OFN_FILEMUSTEXIST) {
            tell(dialog, path.string() + "\nFile not found.\nPlease verify the correct filename was given.",
                 MB_OK | MB_ICONEXCLAMATION);
            return;
        }
    }
    if (run.save && exists && (ofn.Flags & OFN_OVERWRITEPROMPT)) {
        if (tell(dialog, path.string() + " already exists.\nDo you want to replace it?",
                 MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return;
    }
    if (!deliver(run, path)) {
        // A buffer that is too small ends the dialog as Cancel does, but run.error carries the
        // reason out to runFileDialog.
        EndDialog(dialog, 0);
        return;
    }
    EndDialog(dialog, IDOK);
}

BOOL CALLBACK fileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // Null until WM_INITDIALOG has stored the run, hence the test under WM_COMMAND.
    auto* run = reinterpret_cast<FileDialogRun*>(GetWindowLong(dialog, DWL_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLong(dialog, DWL_USER, lParam);
        run = reinterpret_cast<FileDialogRun*>(lParam);
        OPENFILENAME& ofn = *run->ofn;
        SetWindowText(dialog, ofn.lpstrTitle ? ofn.lpstrTitle : (run->save ? "Save As" : "Open"));
        for (const Filter& f : run->filters)
            SendDlgItemMessage(dialog, kFilterList, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
        // nFilterIndex counts from 1, so 2 selects entry 1; 0 or a value past the end selects the
        // first filter.
        DWORD index = ofn.nFilterIndex ? ofn.nFilterIndex - 1 : 0;
        if (index >= run->filters.size()) index = 0;
        SendDlgItemMessage(dialog, kFilterList, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        if (ofn.lpstrFile && ofn.nMaxFile && ofn.lpstrFile[0]) {
            std::string start(ofn.lpstrFile, strnlen(ofn.lpstrFile, ofn.nMaxFile));
            std::replace(start.begin(), start.end(), '\\', '/');
            fs::path p(start);
            std::error_code ec;
            // An existing folder in the caller's file name takes the place of the initial folder.
            if (p.has_parent_path() && fs::is_directory(p.parent_path(), ec)) run->folder = fs::weakly_canonical(p.parent_path(), ec);
            std::string name = p.filename().string();
            if (hasWildcard(name)) run->typedPatterns = splitPatterns(name);
            SetDlgItemText(dialog, kFileNameField, name.c_str());
        }
        // Needs the folder, the filter selection and the typed patterns, so it comes after they
        // are set.
        fill(dialog, *run);
        RECT r;
        GetWindowRect(dialog, &r);
        MoveWindow(dialog, (GetSystemMetrics(SM_CXSCREEN) - (r.right - r.left)) / 2,
                   (GetSystemMetrics(SM_CYSCREEN) - (r.bottom - r.top)) / 2, r.right - r.left, r.bottom - r.top, FALSE);
        return TRUE;
    }
    case WM_COMMAND:
        if (!run) return FALSE;
        switch (wParam) {
        case IDOK: confirm(dialog, *run); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case kFileList: {
            WORD code = HIWORD(static_cast<DWORD>(lParam));
            LRESULT at = SendDlgItemMessage(dialog, kFileList, LB_GETCURSEL, 0, 0);
            if ((code == LBN_SELCHANGE || code == LBN_DBLCLK) && at >= 0) {
                std::string name = itemText(dialog, kFileList, at, LB_GETTEXTLEN, LB_GETTEXT);
                // The name must be in the field before a double click calls confirm, which reads
                // it from there.
                SetDlgItemText(dialog, kFileNameField, name.c_str());
            }
            if (code == LBN_DBLCLK) confirm(dialog, *run);
            return TRUE;
        }
        case kFolderList:
            if (HIWORD(static_cast<DWORD>(lParam)) == LBN_DBLCLK) {
                // confirm chooses its folder branch by the focus, so the list must have it first.
                SetFocus(GetDlgItem(dialog, kFolderList));
                confirm(dialog, *run);
            }
            return TRUE;
        case kFilterList:
            if (HIWORD(static_cast<DWORD>(lParam)) == CBN_SELCHANGE) {
                // Typed patterns outrank the filter list, so the new choice would have no effect
                // while they remain.
                run->typedPatterns.clear();
                fill(dialog, *run);
            }
            return TRUE;
        default: return FALSE;
        }
    default: return FALSE;
    }
}

BOOL runFileDialog(OPENFILENAME* ofn, bool save) {
    auto& error = platform::dialogs::dialogState().commonDialogError;
    error = 0;
    if (!ofn) {
        error = CDERR_INITIALIZATION;
        return FALSE;
    }
    if (ofn->lStructSize != sizeof(OPENFILENAME)) {
        error = CDERR_STRUCTSIZE;
        return FALSE;
    }
    FileDialogRun run;
    run.ofn = ofn;
    run.save = save;
    run.filters = readFilters(ofn->lpstrFilter);
    std::error_code ec;
    // The current folder is the fallback; lpstrInitialDir replaces it only when it names an
    // existing folder.
    run.folder = fs::current_path(ec);
    if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) {
        std::string dir = ofn->lpstrInitialDir;
        std::replace(dir.begin(), dir.end(), '\\', '/');
        if (fs::is_directory(dir, ec)) run.folder = fs::weakly_canonical(dir, ec);
    }
    // The call is modal, so the run on this stack outlives the dialog that holds its address.
    int result = DialogBoxIndirectParam(ofn->hInstance, &kFileDialog, ofn->hwndOwner, fileDialogProc,
                                        reinterpret_cast<LPARAM>(&run));
    if (result == -1) {
        error = CDERR_DIALOGFAILURE;
        return FALSE;
    }
    // Still 0 after Cancel, so a caller that gets FALSE can tell Cancel from a failure.
    error = run.error;
    return result == IDOK;
}

}  // namespace

BOOL GetOpenFileName(OPENFILENAME* ofn) { return runFileDialog(ofn, false); }
BOOL GetSaveFileName(OPENFILENAME* ofn) { return runFileDialog(ofn, true); }
DWORD CommDlgExtendedError() { return platform::dialogs::dialogState().commonDialogError; }
