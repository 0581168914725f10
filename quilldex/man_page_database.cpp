/*
 * Makes a database from installed manual pages by running two helper programs in turn.
 * newDatabaseFromManPages collects the packages, lets the user pick one, settles where the
 * database goes and hands over to buildDatabaseFromManPages. That runs manimport and then encanter
 * through runPumping, which handles messages while it waits, so the clock window can paint
 * although its owner is disabled. Exit status decides success; the reason given for a failure is
 * the last line of the program's standard error, caught in a file beside the database.
 */
#include "man_page_database.h"

#include "core/message_catalog.h"
#include "core/path_helpers.h"
#include "platform/kernel/directories.h"
#include "platform/kernel/program_files.h"
#include "platform/resources/dialog_template.h"
#include "platform/resources/resource_set.h"
#include "ui/centre_window.h"
#include "ui/progress_clock.h"
#include "ui/run_dialog.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

extern char** environ;

namespace {

using namespace platform::resources;

constexpr const char* kCLibraryPackage = "manpages-dev";
constexpr const char* kDpkgQuery = "/usr/bin/dpkg-query";
constexpr int kList = 101;
constexpr int kClockRadius = 40;

// The list box has no LBS_SORT, so rows stay in the order they are added and a row's number is
// also its index in PickState::packages.
constexpr DialogItemTemplate kPickItems[] = {
    LText("Make a database of the functions of:", 100, 6, 6, 188, 10),
    ListBox(kList, 6, 18, 188, 96, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP),
    DefPushButton("OK", IDOK, 96, 120, 46, 14),
    PushButton("Cancel", IDCANCEL, 148, 120, 46, 14),
};
constexpr DialogTemplate kPick{"DLGMANPAGES", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 30, 30, 200, 140,
                               "Quillery: New Database from Manual Pages", nullptr, 0, kPickItems};
constexpr DialogTemplate kClock{"DLGMANCLOCK", WS_POPUP | WS_CAPTION, 60, 60, 70, 70,
                                "Making the database", nullptr, 0, {}};
constexpr const DialogTemplate* kDialogs[] = {&kPick, &kClock};
constexpr ResourceSet kResources{kDialogs, {}, {}};

// The program beside this one, by absolute path.
std::string besideUs(const char* program) { return platform::localFileName(programPath(program)); }

// The last line a program wrote on its standard error.
std::string lastLine(const std::string& path) {
    // A file that cannot be opened yields an empty string, which the callers replace with words of
    // their own.
    std::ifstream in(path);
    std::string line, last;
    while (std::getline(in, line))
        if (!line.empty()) last = line;
    return last;
}

// Starts `argv` (argv[0] an absolute path) with standard error to `errors`
// and handles messages until it has ended; its exit status, or -1 when it
// could not be started or did not end normally.
int runPumping(std::vector<std::string> argv, const std::string& errors, HWND owner) {
    std::vector<char*> args;
    // The pointers reach into the strings of argv, which is this function's own copy and must not
    // change until the program has been started.
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // O_TRUNC empties the file at each start, so encanter's last line cannot be mistaken for one
    // manimport left there.
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int started = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    // Remembered so that an owner already disabled by someone else is not enabled at the end.
    bool wasEnabled = owner && IsWindow(owner) && IsWindowEnabled(owner);
    if (wasEnabled) EnableWindow(owner, FALSE);
    int status = 0;
    bool quit = false;
    WPARAM quitCode = 0;
    for (;;) {
        pid_t done = waitpid(pid, &status, WNOHANG);
        // With WNOHANG a 0 means the program is still running; its own pid means it has ended and
        // status is filled in.
        if (done == pid || (done < 0 && errno != EINTR)) break;
        MSG message;
        bool any = false;
        while (PeekMessage(&message, HWND(), 0, 0, PM_REMOVE)) {
            any = true;
            // WM_QUIT is taken out of the queue here, but the wait goes on until the program ends;
            // the quit is posted again after the loop.
            if (message.message == WM_QUIT) {
                quit = true;
                quitCode = message.wParam;
                continue;
            }
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
        // Rests 5 ms only when no message was waiting, so the loop neither burns the processor nor
        // delays input.
        if (!any) usleep(5000);
    }
    // A message handled in the loop may have destroyed the owner, hence the second IsWindow.
    if (wasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
    // The program is ending: the main loop must see the quit too.
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The clock window while the database is made.
struct ClockState {
    std::unique_ptr<ProgressClock> clock;
};

// The ClockState comes in with WM_INITDIALOG and is kept in DWL_USER; it belongs to the caller and
// must outlive the window.
BOOL CALLBACK clockProcedure(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
    auto* state = reinterpret_cast<ClockState*>(GetWindowLong(dialog, DWL_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLong(dialog, DWL_USER, lParam);
        state = reinterpret_cast<ClockState*>(lParam);
        RECT r;
        GetClientRect(dialog, &r);
        // Leaves 4 pixels on either side, within 8 and kClockRadius: a client area 60 pixels
        // square gives (60 - 8) / 2 = 26, one 100 square gives 46, cut to 40.
        int radius = std::max(8, std::min<int>(kClockRadius, (std::min(r.right, r.bottom) - 8) / 2));
        state->clock = std::make_unique<ProgressClock>(dialog, static_cast<std::int16_t>((r.right - 2 * radius) / 2),
                                                       static_cast<std::int16_t>((r.bottom - 2 * radius) / 2),
                                                       static_cast<std::int16_t>(radius), 3, 3);
        CentreWindow(dialog, 0);
        return TRUE;
    }
    case WM_PAINT: {
        if (!state || !state->clock) return FALSE;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dialog, &ps);
        state->clock->paint(dc);
        EndPaint(dialog, &ps);
        return TRUE;
    }
    default:
        return FALSE;
    }
}

struct PickState {
    std::vector<std::string> packages;  // in the list's order
    int chosen = -1;
};

BOOL CALLBACK pickProcedure(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<PickState*>(GetWindowLong(dialog, DWL_USER));
    switch (message) {
    case WM_INITDIALOG: {
        SetWindowLong(dialog, DWL_USER, lParam);
        state = reinterpret_cast<PickState*>(lParam);
        HWND list = GetDlgItem(dialog, kList);
        for (const auto& p : state->packages) {
            // Only the shown text differs; the entry in packages keeps the real package name,
            // which the build needs.
            std::string shown = p == kCLibraryPackage ? "the C library (manpages-dev)" : p;
            SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(shown.c_str()));
        }
        SendMessage(list, LB_SETCURSEL, 0, 0);
        CentreWindow(dialog, 0);
        SetFocus(list);
        // FALSE because the focus was set by hand; TRUE would let the dialog manager move it to
        // its own choice.
        return FALSE;
    }
    case WM_COMMAND: {
        // In the 16-bit message layout wParam is the control's id alone and the notification code
        // is the high word of lParam.
        bool picked = wParam == IDOK || (wParam == kList && HIWORD(lParam) == LBN_DBLCLK);
        if (picked) {
            LRESULT at = SendMessage(GetDlgItem(dialog, kList), LB_GETCURSEL, 0, 0);
            // With no row selected the dialog still ends with IDOK, so the caller has to check for
            // -1 as well.
            state->chosen = at == LB_ERR ? -1 : static_cast<int>(at);
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (wParam == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    }
    default:
        return FALSE;
    }
}

bool writableFolder(const std::string& folder) { return !folder.empty() && ::access(folder.c_str(), W_OK) == 0; }

// "/a/b.adb" gives "/a", "/b.adb" gives "/", and a bare "b.adb" gives ".".
std::string folderOf(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

std::vector<std::string> packagesOfSearchOutput(const std::string& output) {
    std::set<std::string> names;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // The colon before an architecture is not followed by " /", so in "manpages-dev,
        // libpng-dev:amd64: /usr/share/man/man3" the search stops at the one after "amd64". The
        // names before it are then split at the commas, and " libpng-dev:amd64" is trimmed to
        // "libpng-dev".
        std::size_t colon = line.find(": /");
        if (colon == std::string::npos) continue;
        std::istringstream list(line.substr(0, colon));
        for (std::string name; std::getline(list, name, ',');) {
            name.erase(0, name.find_first_not_of(' '));
            std::size_t arch = name.find(':');
            if (arch != std::string::npos) name.resize(arch);
            while (!name.empty() && name.back() == ' ') name.pop_back();
            if (!name.empty()) names.insert(name);
        }
    }
    // The set has already sorted the names and dropped duplicates, as when one package owns both
    // folders.
    return {names.begin(), names.end()};
}

std::vector<std::string> installedManPagePackages() {
    int pipeEnds[2];
    // O_CLOEXEC keeps the pipe's own ends out of the started program; the copy made on its
    // standard output does not carry the flag.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return {};
    std::vector<std::string> argv = {kDpkgQuery, "-S", "/usr/share/man/man2", "/usr/share/man/man3"};
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int started = posix_spawn(&pid, kDpkgQuery, &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    std::string output;
    if (started == 0) {
        char buffer[4096];
        // Reads to the end of the output before waiting, since a program blocked on a full pipe
        // would never end. The end is seen only because our own copy of the writing end was closed
        // above.
        for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
            if (got < 0) {
                if (errno == EINTR) continue;
                break;
            }
            output.append(buffer, static_cast<std::size_t>(got));
        }
        int status = 0;
        // Collects the ended program so that it does not stay a zombie; its exit status is not
        // looked at, and whatever it printed is parsed.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    ::close(pipeEnds[0]);
    return packagesOfSearchOutput(output);
}

std::string databaseNameFor(const std::string& package) {
    if (package == kCLibraryPackage) return "libc.adb";
    std::string name = package;
    // "libpng-dev" has 10 characters and is cut to 6, "libpng". The size test keeps a name that is
    // nothing but a suffix from becoming empty.
    for (const char* suffix : {"-dev", "-doc"})
        if (name.size() > 4 && name.compare(name.size() - 4, 4, suffix) == 0) name.resize(name.size() - 4);
    return name + ".adb";
}

ManPageBuild buildDatabaseFromManPages(const std::string& package, const std::string& database, HWND owner,
                                       const std::function<void(int)>& progress) {
    ManPageBuild out;
    // Drops the last four characters, taken to be ".adb": "/d/libpng.adb" gives "/d/libpng.txt"
    // and "/d/libpng.errors".
    std::string stem = database.size() > 4 ? database.substr(0, database.size() - 4) : database;
    std::string text = stem + ".txt";
    std::string errors = stem + ".errors";
    auto report = [&](int percent) {
        if (progress) progress(percent);
    };
    report(0);
    std::vector<std::string> import = {besideUs("manimport"), "-o", text};
    // Without --package manimport is left to its default, which stands for the C library here.
    if (package != kCLibraryPackage) import.insert(import.end(), {"--package", package});
    int status = runPumping(import, errors, owner);
    if (status != 0) {
        std::string why = lastLine(errors);
        out.problem = why.empty() ? "manimport could not be run" : why;
        std::remove(errors.c_str());
        return out;
    }
    report(70);
    // encanter gets the database's name and not the text's, so the two files have to share their
    // stem.
    status = runPumping({besideUs("encanter"), database}, errors, owner);
    // Read before the file is removed, which happens on success too; the text export is left in
    // place.
    std::string why = lastLine(errors);
    std::remove(errors.c_str());
    if (status != 0) {
        out.problem = why.empty() ? "encanter could not be run" : why;
        return out;
    }
    report(100);
    out.ok = true;
    return out;
}

void addManPageResources() { addResourceSet(kResources); }

void newDatabaseFromManPages(const ManPageMenuServices& s) {
    addManPageResources();
    PickState pick;
    // Put in by hand and skipped in the loop below, so it comes first, appears once, and is there
    // even when dpkg-query gives nothing.
    pick.packages.push_back(kCLibraryPackage);
    for (auto& p : installedManPagePackages())
        if (p != kCLibraryPackage) pick.packages.push_back(p);
    if (RunDialog(s.owner, "DLGMANPAGES", pickProcedure, reinterpret_cast<LPARAM>(&pick)) != IDOK || pick.chosen < 0)
        return;
    const std::string package = pick.packages[static_cast<std::size_t>(pick.chosen)];

    // Beside the database in use, or in the user's own folder when that
    // one cannot be written (an installation for every user).
    std::string folder = folderOf(s.currentDatabase);
    // The empty name needs its own test, since folderOf would turn it into ".", which may well be
    // writable.
    if (s.currentDatabase.empty() || !writableFolder(folder)) {
        platform::ensureWindowsDirectory();
        folder = platform::windowsDirectory();
    }
    std::string database = folder + "/" + databaseNameFor(package);
    struct stat info {};
    if (::stat(database.c_str(), &info) == 0 && s.catalog.show(s.owner, "QUILLDEX", 15, database) != IDYES) return;
    // The current database is closed before it is made anew; when another one is being made, the
    // current one stays open during the build.
    if (samePath(database, s.currentDatabase) && s.closeCurrent) s.closeCurrent();

    ClockState clock;
    HWND clockWindow = CreateDialogParam(GetModuleHandle(nullptr), "DLGMANCLOCK", s.owner, clockProcedure,
                                         reinterpret_cast<LPARAM>(&clock));
    if (clockWindow) {
        ShowWindow(clockWindow, SW_SHOWNORMAL);
        // Paints the window now, rather than when runPumping first handles messages.
        UpdateWindow(clockWindow);
        if (clock.clock) clock.clock->start(100);
    }
    int shown = 0;
    ManPageBuild built = buildDatabaseFromManPages(package, database, s.owner, [&](int percent) {
        // advance takes a step and not a position: the reports 0, 70 and 100 become steps of 70
        // and 30, and the 0 moves nothing.
        if (clock.clock && percent > shown) clock.clock->advance(static_cast<DWORD>(percent - shown));
        shown = std::max(shown, percent);
    });
    if (clockWindow) DestroyWindow(clockWindow);
    if (!built.ok) {
        s.catalog.show(s.owner, "QUILLDEX", 16, built.problem);
        // Reopens the database only if it was the one closed above.
        if (samePath(database, s.currentDatabase) && s.openDatabase) s.openDatabase(s.currentDatabase);
        return;
    }
    if (s.openDatabase) s.openDatabase(database);
}
