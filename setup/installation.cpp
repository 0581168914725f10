#include "installation.h"

#include "document_viewer.h"
#include "file_table.h"
#include "hook_tool.h"
#include "install_copier.h"
#include "install_lock.h"
#include "progman_groups.h"
#include "settings_merge.h"
#include "setup_dialogs.h"
#include "setup_main_window.h"
#include "setup_options.h"
#include "shell_links.h"
#include "target_folder.h"

#include "core/message_catalog.h"
#include "core/replacement_file.h"

#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace {

constexpr const char* kModule = "SETUP";

// lstat does not follow links, so a dangling symbolic link counts as present and is not silently
// replaced.
bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool readWhole(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// A relative HOME is ignored, because paths built on it would change with the current folder; the
// password entry comes next, then the root folder.
std::string homeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    if (const passwd* entry = getpwuid(getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

// A private folder for files the documentation viewer reads; removed with it.
class ScratchFolder {
public:
    ScratchFolder() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] == '/' ? base : "/tmp") + "/quillery-setup-XXXXXX";
        // mkdtemp writes the final name over the X's in place, so pattern already holds the real
        // path. On failure path_ stays empty, which callers test and the destructor takes as
        // nothing to remove.
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        if (path_.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace

InstallPlaces InstallPlaces::forThisUser(const std::string& distribution) {
    InstallPlaces places;
    places.distribution = distribution;
    places.home = homeFolder();
    // A relative XDG_DATA_HOME is treated as unset. With the home /home/u and no variable, the
    // default target becomes /home/u/.local/share/quillery.
    const char* data = std::getenv("XDG_DATA_HOME");
    std::string dataHome = data && data[0] == '/' ? data : places.home + "/.local/share";
    places.defaultTarget = dataHome + "/quillery";
    places.shellBin = places.home + "/.local/bin";
    return places;
}

Installation::Installation(SetupMainWindow& window, MessageCatalog& catalog, InstallPlaces places)
    : window_(window), catalog_(catalog), places_(std::move(places)) {}

int Installation::show(int number) { return catalog_.show(window_.window(), kModule, number); }

int Installation::show(int number, const std::string& argument) {
    return catalog_.show(window_.window(), kModule, number, argument.c_str());
}

// Returns the outcome as well as showing the message, so a step can end with "return fail()" and
// the user sees the closing message after the specific one.
Installation::Outcome Installation::fail() {
    show(7);
    return Outcome::Failed;
}

Installation::Outcome Installation::run() {
    SetupOptions options = SetupOptions::read(places_.distribution + "/setup.ini");
    diskNeeded_ = options.diskNeeded;
    if (options.readChance && !offerDocumentation()) return Outcome::Abandoned;
    if (!checkVersions(options)) return Outcome::Abandoned;

    Outcome outcome = Outcome::Installed;
    if (!chooseTarget(outcome)) return outcome;

    InstallLock lock(target_);
    if (!lock.acquire()) {
        show(19, target_);
        return fail();
    }
    if (lock.earlierRunUnfinished()) show(20, target_);
    InstallCopier(places_.distribution, target_).removeLeftTemporaries();
    lock.markUnfinished();

    window_.setStatus("Installing ...");
    outcome = copyFiles();
    if (outcome != Outcome::Installed) return outcome;
    linkForShell();
    outcome = makeGroups();
    window_.setStatus("Done!");
    if (outcome != Outcome::Installed) return outcome;

    lock.markFinished();
    show(1);
    restartHookTool();
    return Outcome::Installed;
}

// Viewing the documentation leads back to the question, so the loop ends only with Yes or a
// refusal. An answer that is neither Yes nor View counts as a refusal.
bool Installation::offerDocumentation() {
    for (;;) {
        int answer = askReadChance(window_.window());
        if (answer == IDYES) return true;
        if (answer != kReadChanceView) return false;
        showDocumentation();
    }
}

void Installation::showDocumentation() {
    ScratchFolder scratch;
    if (scratch.path().empty()) {
        show(22);
        return;
    }
    // The viewer runs from the scratch folder as it would from the target:
    // with the shared libraries its $ORIGIN leads to, the messages and its
    // own help beside it. Each may be compressed in the distribution folder.
    InstallCopier copier(places_.distribution, "");
    for (const InstallFile& file : installFiles()) {
        const std::string name = file.name;
        const bool needed = file.kind == FileKind::Library || name == "readme.txt" || name == "quillhelp" ||
                            name == "msgs.dat" || name == "quillhelp.hlp";
        if (!needed) continue;
        std::string source = copier.sourceOf(file);
        // A library the viewer does not link (the hook library) or its own
        // help may be missing; a library it needs that is missing stops it at
        // once, which is said below.
        if (source.empty() && (file.kind == FileKind::Library || name == "quillhelp.hlp")) continue;
        if (source.empty() ||
            copier.expandTo(source, scratch.path() + "/" + name, installMode(file.kind) & 0700u) !=
                CopyResult::Copied) {
            show(22);
            return;
        }
    }
    DocumentViewer viewer;
    if (!viewer.start(scratch.path() + "/quillhelp", scratch.path() + "/readme.txt")) {
        show(22);
        return;
    }
    // Waits for the viewer, serving our own windows meanwhile.
    while (viewer.running()) {
        MSG msg;
        // Drains all waiting messages, then sleeps 20 ms, so the windows keep repainting without
        // the loop taking a whole processor.
        while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        timespec delay{0, 20 * 1000000L};
        nanosleep(&delay, nullptr);
    }
    // One that could not run (no display, a library missing) ends at once with a failure.
    if (!viewer.endedWell()) show(22);
}

bool Installation::checkVersions(const SetupOptions& options) {
    // Too old a platform ends the installation here, with status 1 as the
    // manual page says, rather than through the catalogue's fatal exit.
    if (platformVersion() < versionNumber(options.winVersion)) {
        show(2);
        return false;
    }
    if (systemVersion() < versionNumber(options.dosVersion)) show(3);
    return true;
}

// Asks until a folder passes every check, the user gives up or space is short. Returns true with
// target_ set; on false, outcome says why and target_ is left unchanged.
bool Installation::chooseTarget(Outcome& outcome) {
    std::string proposed = places_.defaultTarget;
    for (;;) {
        std::string typed;
        if (!askTarget(window_.window(), proposed, typed)) {
            outcome = Outcome::Abandoned;
            return false;
        }
        // The text as typed, not its normalised form, is offered again after a refusal, so the
        // user can correct it.
        proposed = typed;
        std::string target = normaliseTarget(typed, places_.home);
        if (target.empty()) continue;
        if (!targetNameIsCarried(target)) {
            show(13);
            continue;
        }
        TargetState state = inspectTarget(target);
        if (state == TargetState::NotOurs) {
            show(12, target);
            continue;
        }
        // Measured before anything is made, so a refusal changes nothing.
        if (freeBytesFor(target) < bytesNeeded(diskNeeded_)) {
            show(9, diskNeeded_);
            outcome = fail();
            return false;
        }
        if (state == TargetState::Missing && !makeTarget(target)) {
            show(14, target);
            continue;
        }
        // Inspected a second time because the folder may have just been made; only a folder that
        // is now usable is accepted, whatever the first look said.
        if (inspectTarget(target) != TargetState::Usable) {
            show(12, target);
            continue;
        }
        target_ = target;
        return true;
    }
}

Installation::Outcome Installation::copyFiles() {
    InstallCopier copier(places_.distribution, target_);
    copier.setBeforeCommit(beforeCommit_);
    std::uint64_t total = 0;
    for (const InstallFile& file : installFiles()) {
        std::string source = copier.sourceOf(file);
        if (!source.empty()) total += InstallCopier::sizeOf(source);
    }
    // The clock counts in 32 bits; a larger total is counted in coarser steps.
    unsigned shift = 0;
    while ((total >> shift) > 0xFFFFFFFFull) ++shift;
    ProgressClock* clock = window_.startClock(static_cast<DWORD>(total >> shift));

    std::string missing;
    Outcome outcome = Outcome::Installed;
    const std::string settings = target_ + "/quilldex.ini";
    const bool freshSettings = !exists(settings);
    for (const InstallFile& file : installFiles()) {
        std::string source = copier.sourceOf(file);
        std::string destination = copier.destinationOf(file);
        CopyResult result = CopyResult::Copied;
        if (source.empty()) {
            missing += missing.empty() ? file.name : std::string(", ") + file.name;
            continue;
        }
        if (std::string(file.name) == "quilldex.ini" && exists(destination)) {
            // The user's settings stay; only what they lack is added.
            std::string shipped;
            std::string mine;
            result = copier.expandToText(source, shipped);
            if (result == CopyResult::Copied && !readWhole(destination, mine)) result = CopyResult::WriteFailed;
            if (result == CopyResult::Copied) {
                std::string merged = mergeSettings(mine, shipped);
                if (merged != mine) {
                    ReplacementFile out(destination);
                    if (!out.create() || !out.writeAll(merged.data(), merged.size()) || !out.commit())
                        result = CopyResult::WriteFailed;
                }
            }
        } else if (!file.overwrite && exists(destination)) {
            // The very bytes it ships: nothing of the user's to keep, nothing to ask.
            std::string shipped, mine;
            bool same = copier.expandToText(source, shipped) == CopyResult::Copied && readWhole(destination, mine) &&
                        mine == shipped;
            if (same) {
                result = CopyResult::Kept;
            } else if (!catalog_.askDefaultNo(window_.window(), kModule, 10, destination.c_str())) {
                // Yes replaces the user's own database: Enter alone must not.
                result = CopyResult::Kept;
            } else if (FindWindow("quilldex", nullptr)) {
                // It has the database open and writes into it.
                show(16, destination);
                result = CopyResult::Kept;
            } else if (!copier.keepBackup(file)) {
                show(24, destination);
                result = CopyResult::Kept;
            } else {
                result = copier.copy(file);
            }
        } else {
            result = copier.copy(file);
        }
        if (result == CopyResult::WriteFailed) {
            show(17, destination);
            outcome = fail();
            break;
        }
        if (result == CopyResult::Damaged) {
            show(18, source);
            outcome = fail();
            break;
        }
        if (clock) clock->advance(static_cast<DWORD>(InstallCopier::sizeOf(source) >> shift));
    }
    window_.stopClock();
    // A first installation opens the database of the system's own C library
    // where one was installed, not the Windows one; a user's settings keep
    // their choice.
    if (outcome == Outcome::Installed && freshSettings && exists(target_ + "/libc.adb") && exists(settings))
        WritePrivateProfileString("main", "adb", "libc.adb", settings.c_str());
    if (outcome == Outcome::Installed && !missing.empty()) show(15, missing);
    return outcome;
}

void Installation::linkForShell() {
    std::vector<std::string> failed;
    // The call fills failed before the first pass of this loop, so the second loop sees the
    // complete list. Neither list changes the outcome of the installation.
    for (const std::string& link : linkShellPrograms(target_, places_.shellBin, failed)) show(23, link);
    for (const std::string& link : failed) show(26, link);
}

Installation::Outcome Installation::makeGroups() {
    ProgmanGroups groups(catalog_, window_.window());
    if (!groups.start()) {
        show(5);
        return fail();
    }
    groups.makeGroups(target_);
    groups.end();
    if (groups.stopped()) return Outcome::Abandoned;
    if (groups.failed()) return fail();
    return Outcome::Installed;
}

// The old hook tool has to end before the new one starts. Problems here are only reported, because
// the installation is already complete and its mark removed.
void Installation::restartHookTool() {
    std::string hook = target_ + "/hook";
    if (!askHookToolToEnd()) {
        show(25);
        return;
    }
    if (!exists(hook)) return;  // named among the missing files already
    if (!startHookTool(hook)) show(21, hook);
}
