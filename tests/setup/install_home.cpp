#include "install_home.h"

#include "file_table.h"
#include "setup_dialogs.h"
#include "setup_main_window.h"

#include "platform/resources/program_bitmaps.h"
#include "ui/screen_metrics.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

// Handed to the child in runProgram(), so a program run while an InstallHome exists sees the
// temporary HOME and XDG folders.
extern char** environ;

namespace fs = std::filesystem;

namespace {

// The constructor saves these and the destructor restores them; a further variable set there must
// be listed here too, or its value leaks into later tests.
constexpr const char* kVariables[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"};

// A file counts as present under its own name or its packed one, whose last character is an
// underscore: "hook" is also looked for as "hoo_". The name must not be empty.
bool inDistribution(const std::string& dist, const std::string& name) {
    std::string packed = name;
    packed.back() = '_';
    return fs::exists(dist + "/" + name) || fs::exists(dist + "/" + packed);
}

}  // namespace

InstallHome::InstallHome() {
    std::string pattern = (fs::temp_directory_path() / "quill-setup-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "no temporary folder";
    root_ = pattern;
    for (const char* name : kVariables) {
        const char* value = std::getenv(name);
        // "\x01" marks a variable that was not set, so the destructor can tell it from one set to
        // an empty string.
        savedEnvironment_.emplace_back(name, value ? std::string(value) : std::string("\x01"));
    }
    fs::create_directories(home());
    fs::create_directories(root_ + "/run");
    fs::permissions(root_ + "/run", fs::perms::owner_all);
    ::setenv("HOME", home().c_str(), 1);
    ::setenv("XDG_DATA_HOME", dataHome().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", configHome().c_str(), 1);
    ::setenv("XDG_RUNTIME_DIR", (root_ + "/run").c_str(), 1);

    fs::copy(QUILL_DIST_DIR, dist(), fs::copy_options::recursive);
    // Stand-ins for what the tree does not build yet; they never ship. The
    // hook tool is always one: the real tool stays resident on a display,
    // which an installation test must not leave behind.
    for (const InstallFile& file : installFiles()) {
        if (file.name != std::string("hook") && inDistribution(dist(), file.name)) continue;
        std::string name = file.name;
        std::string path = dist() + "/" + name;
        std::error_code gone;
        fs::remove(dist() + "/" + name.substr(0, name.size() - 1) + "_", gone);
        if (name == "hook")
            write(path, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$#\" > '" + hookNote() + "'\n", 0755);
        else if (name == "quillhelp")
            write(path, "#!/bin/sh\n[ \"$1\" = --text ] && cat \"$2\" > '" + root_ + "/help-shown'\n", 0755);
        else if (file.kind == FileKind::Program)
            write(path, "#!/bin/sh\nexit 0\n", 0755);
        else
            write(path, "stand-in for " + name + "\n");
    }

    driver_ = std::make_unique<platform::TestDriver>(SIZE{640, 480});
    MeasureScreen();
    platform::resources::addResourceSet(platform::resources::ProgramBitmaps());
    InstallerWindow::registerClass();
    catalog_ = std::make_unique<MessageCatalog>(dist() + "/msgs.dat");
    catalog_->setTitle("Quillery: Installation.");
    catalog_->becomeProgramCatalog();
    // Each text is cut at its %s marks so that numberOf() can recognise it once filled in: "Copy
    // %s to %s?" becomes "Copy ", " to " and "?". The letter X leaves a number out, and Q marks it
    // as a question for questionsAsked().
    for (int number = 1; number <= 40; ++number) {
        std::string text;
        char letter = catalog_->fetchText("SETUP", number, text);
        if (letter == 'X') continue;
        if (letter == 'Q') questionNumbers_.push_back(number);
        std::vector<std::string> pieces;
        std::size_t at = 0;
        for (std::size_t mark; (mark = text.find("%s", at)) != std::string::npos; at = mark + 2)
            pieces.push_back(text.substr(at, mark - at));
        pieces.push_back(text.substr(at));
        messagePieces_.emplace_back(number, pieces);
    }
    platform::setMessageBoxHandler([this](HWND, const char* text, const char* caption, UINT type) {
        ShownMessage message{numberOf(text), text, caption, type};
        shown.push_back(message);
        if ((type & MB_TYPEMASK) != MB_YESNO) return IDOK;
        // A yes/no question the test gave no answer for is answered No; other boxes have already
        // returned OK.
        auto answer = answers.find(message.number);
        return answer == answers.end() ? IDNO : answer->second;
    });
    platform::setBeepHandler([](UINT) {});
    platform::dialogs::setModalIdleHandler([this](HWND dialog) { onIdle(dialog); });
}

InstallHome::~InstallHome() {
    // The idle handler presses keys through driver_, so it goes before the driver does.
    platform::dialogs::setModalIdleHandler(nullptr);
    catalog_.reset();
    driver_.reset();
    for (const auto& [name, value] : savedEnvironment_) {
        if (value == "\x01")
            ::unsetenv(name.c_str());
        else
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    // A folder without owner rights would stop remove_all, so they are given back first. The
    // iterator yields a folder before entering it, so the change comes in time for the descent.
    // Links are passed over because the permissions would land on their target, perhaps outside
    // root_.
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root_, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error))
        if (it->is_directory() && !it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, error);
    fs::remove_all(root_, error);
}

// Finds the message whose fixed pieces all occur in the text in order; the greatest total length
// wins. For "Cannot write a to b", the pieces of "Cannot write %s" count 13 and those of "Cannot
// write %s to %s" 17, so the second is chosen. A tie keeps the lower number, and 0 means no match.
int InstallHome::numberOf(const std::string& text) {
    int best = 0;
    std::size_t bestLength = 0;
    for (const auto& [number, pieces] : messagePieces_) {
        std::size_t at = 0;
        std::size_t length = 0;
        bool all = true;
        for (const std::string& piece : pieces) {
            std::size_t found = text.find(piece, at);
            if (found == std::string::npos) {
                all = false;
                break;
            }
            at = found + piece.size();
            length += piece.size();
        }
        if (all && length > bestLength) {
            best = number;
            bestLength = length;
        }
    }
    return best;
}

void InstallHome::onIdle(HWND dialog) {
    char caption[128] = {};
    GetWindowText(dialog, caption, sizeof caption);
    std::string title = caption;
    if (title == "Quillery: Home directory.") {
        // With no target left the dialog is cancelled, so a test that scripts too few still ends.
        if (targets.empty()) {
            driver_->pressKey(VK_ESCAPE);
            return;
        }
        std::string target = targets.front();
        targets.pop_front();
        if (target == kAcceptOffered) {
            char offered[1100] = {};
            GetDlgItemText(dialog, kTargetField, offered, sizeof offered);
            offeredTargets.push_back(offered);
            driver_->pressKey(VK_RETURN);
            return;
        }
        // Emptied first, so the typed target does not mix with the offered path.
        SetDlgItemText(dialog, kTargetField, "");
        SetFocus(GetDlgItem(dialog, kTargetField));
        driver_->typeText(target);
        driver_->pressKey(VK_RETURN);
        return;
    }
    if (title == "Quillery: Install.") {
        // An empty readChance means yes.
        int answer = IDYES;
        if (!readChance.empty()) {
            answer = readChance.front();
            readChance.pop_front();
        }
        if (answer == IDYES)
            driver_->pressKey(VK_RETURN);
        else if (answer == kReadChanceView)
            driver_->pressKey('V', platform::TestDriver::Alt);
        else
            driver_->pressKey('N', platform::TestDriver::Alt);
        return;
    }
    ADD_FAILURE() << "a dialog nobody expected: " << title;
    // Closed as well as reported, since nobody else would end the modal dialog and the test would
    // hang.
    EndDialog(dialog, 2);
}

Installation::Outcome InstallHome::install(std::function<void(Installation&)> prepare) {
    shown.clear();
    SetupMainWindow window;
    EXPECT_TRUE(window.open());
    catalog_->setMainWindow(window.window());
    Installation installation(window, *catalog_, InstallPlaces::forThisUser(dist()));
    // The last chance to change the installation: it is built but has not run.
    if (prepare) prepare(installation);
    Installation::Outcome outcome = installation.run();
    installedTarget = installation.target();
    DestroyWindow(window.window());
    driver_->runUntilIdle();
    MSG msg;
    // Drops messages left from the destroyed window, so a second install() in the same test starts
    // with an empty queue.
    while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
    }
    // The catalog outlives this window and must not keep its dead handle.
    catalog_->setMainWindow(HWND());
    return outcome;
}

std::vector<int> InstallHome::numbersShown() const {
    std::vector<int> numbers;
    for (const ShownMessage& message : shown) numbers.push_back(message.number);
    return numbers;
}

// Keeps the order shown, and a question asked twice appears twice.
std::vector<int> InstallHome::questionsAsked() const {
    std::vector<int> numbers;
    for (const ShownMessage& message : shown)
        if (std::find(questionNumbers_.begin(), questionNumbers_.end(), message.number) != questionNumbers_.end())
            numbers.push_back(message.number);
    return numbers;
}

void InstallHome::setOption(const char* section, const char* key, const char* value) {
    // Changes the test's own copy; the distribution in QUILL_DIST_DIR stays as it was.
    WritePrivateProfileString(section, key, value, (dist() + "/setup.ini").c_str());
}

// A file that cannot be opened reads as an empty string, just like an empty one.
std::string InstallHome::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void InstallHome::write(const std::string& path, const std::string& bytes, unsigned mode) {
    fs::create_directories(fs::path(path).parent_path());
    {
        // The inner block closes the stream, so the bytes are written out before the mode is set.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    ::chmod(path.c_str(), mode);
}

// One line per entry with its octal mode, such as "lib/ 755", sorted because directory order is
// unspecified; two listings can therefore be compared as strings.
std::string InstallHome::listing(const std::string& folder) {
    std::vector<std::string> lines;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
         it.increment(error)) {
        struct stat info {};
        ::lstat(it->path().c_str(), &info);
        std::ostringstream line;
        line << fs::relative(it->path(), folder).string() << (S_ISDIR(info.st_mode) ? "/" : "") << " "
             << std::oct << (info.st_mode & 07777);
        lines.push_back(line.str());
    }
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (const std::string& line : lines) out += line + "\n";
    return out;
}



// Returns the exit status, 128 plus the signal number if a signal ended the program (137 for
// SIGKILL, 9), or -1 if it could not be started. argv needs at least the program's name. Output
// goes to a file, not a pipe, so a talkative child never blocks while waitpid waits for it.
int runProgram(const std::vector<std::string>& argv, std::string& output) {
    char log[] = "/tmp/quill-setup-run-XXXXXX";
    int fd = ::mkstemp(log);
    if (fd < 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 1);
    posix_spawn_file_actions_adddup2(&actions, fd, 2);
    // A program that asks for input meets end of file instead of waiting for the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    int spawned = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    if (spawned == 0) waitpid(child, &status, 0);
    ::close(fd);
    output = InstallHome::read(log);
    ::unlink(log);
    if (spawned != 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
