// The built-in "PROGMAN" service, driven the way the installer drives it:
// command strings in, desktop entries out, and the answers.
#include "platform/context.h"
#include "platform/ddeml/dde_state.h"
#include "platform/ddeml/ddeml.h"
#include "platform/kernel/profile.h"

#include "desktop_entry.h"
#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

// POSIX leaves it to the program to declare this variable. It is handed to posix_spawnp so that
// the validator inherits the test's environment.
extern char** environ;

namespace {

// DdeInitialize needs a callback, but a client-only instance that sends synchronous transactions
// has nothing to answer here, so every call gets an empty handle.
HDDEDATA ignoreEverything(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) { return HDDEDATA(); }

// One conversation per command, as the installer holds them.
class ProgmanClient {
public:
    // Registers a client-only instance. DdeInitialize writes the id into instance_, and every
    // later DDE call of this object passes it on.
    ProgmanClient() { DdeInitialize(&instance_, ignoreEverything, APPCMD_CLIENTONLY, 0); }
    ~ProgmanClient() { DdeUninitialize(instance_); }
    // The object owns its DDE registration; a copy would carry the same id and the second
    // destructor would unregister it again.
    ProgmanClient(const ProgmanClient&) = delete;
    ProgmanClient& operator=(const ProgmanClient&) = delete;

    // Runs one whole conversation: connect, execute a single command string, disconnect. True
    // means the service acknowledged the string; after a false from the connection or the
    // transaction, lastError says which of them failed and how.
    bool send(const std::string& command) {
        HSZ progman = DdeCreateStringHandle(instance_, "PROGMAN", CP_WINANSI);
        if (!progman) return false;
        // The service and its topic have the same name, so one string handle serves for both.
        HCONV conversation = DdeConnect(instance_, progman, progman, nullptr);
        bool accepted = false;
        if (conversation) {
            // The transaction takes a pointer to writable data, hence the local copy. The length
            // sent is size() + 1 so that the terminating null travels with the text.
            std::string data = command;
            // An execute transaction names no item, so the item handle is empty. The timeout of
            // 20000 milliseconds makes the call synchronous: it returns with the answer or with an
            // error.
            accepted = static_cast<bool>(DdeClientTransaction(data.data(), static_cast<DWORD>(data.size() + 1),
                                                              conversation, HSZ(), CF_TEXT, XTYP_EXECUTE, 20000,
                                                              nullptr));
            // Fetched before DdeDisconnect, since a later DDE call may replace the instance's last
            // error.
            lastError = DdeGetLastError(instance_);
            DdeDisconnect(conversation);
        } else {
            lastError = DdeGetLastError(instance_);
        }
        // Reached on both paths, so the string handle is released whether or not a conversation
        // came about.
        DdeFreeStringHandle(instance_, progman);
        return accepted;
    }
    UINT lastError = 0;

private:
    // Must be zero when the constructor body runs: DdeInitialize takes zero as a request for a new
    // instance and any other value as one to initialise again.
    DWORD instance_ = 0;
};



// desktop-file-validate's verdict on a file: its exit status and any error lines.
std::string validate(const std::string& file) {
    // The log lies next to the file under test and is removed once it has been read, so that it
    // does not turn up in a later folder listing.
    std::string log = file + ".validate-log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // File actions run in the order they were added. Standard output is opened on the log first,
    // then standard error is made a copy of it, so both streams end up in one file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The list must end with a null pointer. The casts only satisfy the parameter type;
    // posix_spawnp does not change the strings.
    std::vector<char*> argv = {const_cast<char*>("desktop-file-validate"), const_cast<char*>(file.c_str()), nullptr};
    pid_t child = 0;
    // Looks the program up on PATH and returns an error number, not -1. Some systems report a
    // missing program only through a child that exits with 127, which the status check below turns
    // into a failure.
    int spawned = posix_spawnp(&child, "desktop-file-validate", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return "cannot start desktop-file-validate";
    int status = 0;
    // The log is complete only when the child has ended, so the wait has to come before the read.
    waitpid(child, &status, 0);
    std::string output = ScratchFolder::read(log);
    std::filesystem::remove(log);
    std::string verdict;
    // An empty verdict means the file passed. A bad exit status always gives "failed: ", and the
    // output is added only if it holds an error line, so warnings with exit status 0 do not fail a
    // test.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) verdict = "failed: ";
    if (output.find("error:") != std::string::npos) verdict += output;
    return verdict;
}

// A quoted command argument holding any text.
std::string progmanQuoted(const std::string& text) {
    // Quotes inside the text are doubled, which the command parser reads back as one: say "hi"
    // becomes "say ""hi""" with the outer quotes.
    std::string out = "\"";
    for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Starts from a fresh platform context, before the client registers itself.
struct FreshContext {
    FreshContext() { platform::resetContext(); }
};

class ProgmanTest : public ::testing::Test {
protected:

    std::string apps() const { return "data/applications/"; }
    // Lists the scratch folder as one string, a relative path per line in sorted order. Comparing
    // it whole makes a stray file fail a test just as a missing one does.
    std::string files() const { return ScratchFolder::listing(scratch.path()); }
    // Plays the installer's commands and returns one mark for each answer: "+" accepted, "-"
    // refused where success is expected, "." refused where that is tolerated, "x" for a start-up
    // group that could not be shown. The direct route gives 12 marks, the one with the second
    // group name 14.
    std::string installSequence(const std::string& target) {
        char startup[64];
        // The last name wins unless progman.ini has the setting: without it the buffer receives
        // the default "StartUp".
        GetPrivateProfileString("Settings", "Startup", "StartUp", startup, sizeof startup, "progman.ini");
        std::string s = startup;
        // Hides the fixture's client on purpose of scope: a test may reset the context between two
        // runs, and this one registers with the context that is current now.
        ProgmanClient client;
        std::string log;
        auto confirm = [&](const std::string& command) { log += (client.send(command) ? "+" : "-"); };
        auto plain = [&](const std::string& command) { log += (client.send(command) ? "+" : "."); };
        std::string w = scratch.configHome() + "/quillery";
        confirm("[CreateGroup(Vantorel," + w + "\\Vantorel.grp)]");
        confirm("[ShowGroup(Vantorel,1)]");
        // Replacing comes before adding. On a first installation there is no such item and the
        // refusal is harmless; on a repeated one the old item goes and the AddItem that follows
        // puts the new one in its place.
        plain("[ReplaceItem(Quillery)]");
        // The four empty arguments after the name keep the target folder in seventh place, where
        // it is taken as the working folder and ends up as the entry's Path.
        confirm("[AddItem(quilldex.exe,Quillery,,,,," + target + ",,0)]");
        plain("[ReplaceItem(Remove Hook)]");
        confirm("[AddItem(unhook.exe,Remove Hook,,,,," + target + ",,0)]");
        confirm("[ShowGroup(Vantorel,6)]");
        confirm("[CreateGroup(" + s + "," + w + "\\startup.grp)]");
        // If the group cannot be shown under the configured name, it is made and shown as "Start
        // Up". Changing s here also matters below, where the closing ShowGroup must name the group
        // that was really used.
        if (!client.send("[ShowGroup(" + s + ",1)]")) {
            log += "x";
            s = "Start Up";
            confirm("[CreateGroup(" + s + "," + w + "\\startup.grp)]");
            confirm("[ShowGroup(" + s + ",1)]");
        } else {
            log += "+";
        }
        plain("[ReplaceItem(Quillery Set Hook)]");
        confirm("[AddItem(hook.exe,Quillery Set Hook,,,,," + target + ",,0)]");
        confirm("[ShowGroup(" + s + ",6)]");
        return log;
    }

    // Members are built in this order and destroyed in reverse. The context is reset first, then
    // the scratch folder is made, and the client registers last; declared earlier, it would belong
    // to the context from before the reset.
    FreshContext fresh_;
    ScratchFolder scratch;
    ProgmanClient client;
};

TEST_F(ProgmanTest, TheInstallersSequenceMakesMenuAndAutostartEntries) {
    std::string target = scratch.file("opt/quillery");
    // The picture shares its base name with unhook.exe, so that item gets it as its icon. The
    // other programs have no picture beside them and get the generic one.
    ScratchFolder::write(target + "/unhook.svg", "<svg/>");
    // The three dots are the ReplaceItem commands, which find nothing to replace on a first
    // installation.
    EXPECT_EQ(installSequence(target), "++.+.++++.++");
    // File names are built from the lower-case group and item names, with a blank written as _20.
    // The start-up group's item goes to the autostart folder, and that group gets no directory
    // file.
    const std::string expected =
        "config/autostart/quillery-startup-quillery_20set_20hook.desktop\n"
        "config/menus/applications-merged/quillery.menu\n"
        "data/applications/quillery-vantorel-quillery.desktop\n"
        "data/applications/quillery-vantorel-remove_20hook.desktop\n"
        "data/desktop-directories/quillery-vantorel.directory\n"
        "opt/quillery/unhook.svg\n";
    EXPECT_EQ(files(), expected);

    // A second installation replaces the items: one of each name.
    platform::resetContext();
    // All three ReplaceItem commands now succeed although the context is new, so the items were
    // found from what the first run left on disk.
    EXPECT_EQ(installSequence(target), "++++++++++++");
    EXPECT_EQ(files(), expected);

    std::string item = scratch.file(apps() + "quillery-vantorel-quillery.desktop");
    // The bare program name is joined to the working folder and loses its .exe.
    EXPECT_EQ(execArguments(desktopValue(item, "Exec")), std::vector<std::string>{target + "/quilldex"});
    EXPECT_EQ(desktopValue(item, "Path"), target);
    EXPECT_EQ(desktopValue(item, "Name"), "Quillery");
    // Every entry has an icon and says what it does.
    EXPECT_EQ(desktopValue(item, "Icon"), "application-x-executable");
    EXPECT_EQ(desktopValue(item, "Comment"), "Starts quilldex in " + target);
    EXPECT_EQ(desktopValue(scratch.file(apps() + "quillery-vantorel-remove_20hook.desktop"), "Icon"), target + "/unhook.svg");
    std::string hook = scratch.file("config/autostart/quillery-startup-quillery_20set_20hook.desktop");
    EXPECT_EQ(execArguments(desktopValue(hook, "Exec")), std::vector<std::string>{target + "/hook"});
    EXPECT_EQ(desktopValue(scratch.file("data/desktop-directories/quillery-vantorel.directory"), "Name"), "Vantorel");
    // The menu file is XML and not a desktop entry, so it is checked by its contents here and left
    // out of the validated list below.
    std::string menu = ScratchFolder::read(scratch.file("config/menus/applications-merged/quillery.menu"));
    EXPECT_NE(menu.find("<Directory>quillery-vantorel.directory</Directory>"), std::string::npos);
    EXPECT_NE(menu.find("<Category>X-Quillery-vantorel</Category>"), std::string::npos);
    for (const char* made : {"config/autostart/quillery-startup-quillery_20set_20hook.desktop",
                             "data/applications/quillery-vantorel-quillery.desktop",
                             "data/applications/quillery-vantorel-remove_20hook.desktop",
                             "data/desktop-directories/quillery-vantorel.directory"})
        EXPECT_EQ(validate(scratch.file(made)), "") << made;
}

TEST_F(ProgmanTest, TheStartUpGroupIsTheOneProgmanIniNames) {
    // Names compare without regard to case. "Start Up" is a start-up group in each setting tried
    // here, while "StartUp" is one only when progman.ini names no other: with "Boot" configured it
    // becomes an ordinary group.
    const struct {
        const char* configured;  // nullptr: no progman.ini
        const char* group;
        bool autostart;
    } cases[] = {
        {nullptr, "StartUp", true},  {nullptr, "startup", true}, {nullptr, "Start Up", true},
        {"Boot", "Boot", true},      {"Boot", "StartUp", false}, {"Boot", "Start Up", true},
    };
    for (const auto& c : cases) {
        // Each case has its own folder, context and client, so an autostart entry left by one case
        // cannot satisfy the next. The setting is written after the reset, in the surroundings the
        // commands will see.
        ScratchFolder folder;
        platform::resetContext();
        ProgmanClient fresh;
        if (c.configured)
            WritePrivateProfileString("Settings", "Startup", c.configured, "progman.ini");
        EXPECT_TRUE(fresh.send("[CreateGroup(" + std::string(c.group) + ")][AddItem(hook.exe,Set Hook,,,,,/opt/q)]"));
        // The file name says "startup" whatever the group is called, even for "Boot", so a single
        // path serves for all the cases.
        std::string autostart = folder.file("config/autostart/quillery-startup-set_20hook.desktop");
        EXPECT_EQ(std::filesystem::exists(autostart), c.autostart) << c.group;
        // Making it again changes nothing and still succeeds.
        EXPECT_TRUE(fresh.send("[CreateGroup(" + std::string(c.group) + ")][ShowGroup(" + c.group + ",1)]"));
    }
}

TEST_F(ProgmanTest, CommandsGiveTheirAnswersAndFiles) {
    // What a lone group called Tools leaves on disk. Cases that expect just this after a refused
    // command show that the refusal added and removed nothing.
    const std::string sortedGroup = "config/menus/applications-merged/quillery.menu\n"
                                    "data/desktop-directories/quillery-tools.directory\n";
    // Two kinds of failure differ here. A well-formed string runs up to its failing command, so
    // [CreateGroup(Tools)][ShowGroup(Nothing,1)][AddItem(a.exe,A)] leaves the group but no item. A
    // string that does not parse is refused before its first command, so not even its group
    // appears.
    const struct {
        const char* what;
        // Each string is sent in a conversation of its own, with the answer expected for it. The
        // selected group carries over from one string to the next.
        std::vector<std::pair<std::string, bool>> commands;
        // The listing after the last command, not after each one.
        std::string files;
    } cases[] = {
        {"a group", {{"[CreateGroup(Tools)]", true}}, sortedGroup},
        {"a group made twice", {{"[CreateGroup(Tools,x.grp)]", true}, {"[CreateGroup(tools)]", true}}, sortedGroup},
        {"an item",
         {{"[CreateGroup(Tools)][AddItem(ed.exe,Editor,,,,,/opt/ed,,0)]", true}},
         "config/menus/applications-merged/quillery.menu\ndata/applications/quillery-tools-editor.desktop\n"
         "data/desktop-directories/quillery-tools.directory\n"},
        {"an item named after its program",
         {{"[CreateGroup(Tools)][AddItem(/opt/ed/ed.exe)]", true}},
         "config/menus/applications-merged/quillery.menu\ndata/applications/quillery-tools-ed.desktop\n"
         "data/desktop-directories/quillery-tools.directory\n"},
        {"an item replaced", {{"[CreateGroup(Tools)][AddItem(ed.exe,Editor)]", true}, {"[ReplaceItem(EDITOR)]", true}},
         sortedGroup},
        {"an item deleted", {{"[CreateGroup(Tools)][AddItem(ed.exe,Editor)]", true}, {"[DeleteItem(Editor)]", true}},
         sortedGroup},
        {"a group deleted with its items",
         {{"[CreateGroup(Tools)][AddItem(a.exe,A)][AddItem(b.exe,B)]", true},
          {"[CreateGroup(Other)][AddItem(c.exe,C)]", true},
          {"[DeleteGroup(tools)]", true}},
         "config/menus/applications-merged/quillery.menu\ndata/applications/quillery-other-c.desktop\n"
         "data/desktop-directories/quillery-other.directory\n"},
        {"the last group deleted", {{"[CreateGroup(Tools)]", true}, {"[DeleteGroup(Tools)]", true}}, ""},
        {"ShowGroup selects the group items go to",
         {{"[CreateGroup(Tools)][CreateGroup(Other)]", true}, {"[ShowGroup(Tools,2)][AddItem(a.exe,A)]", true}},
         "config/menus/applications-merged/quillery.menu\ndata/applications/quillery-tools-a.desktop\n"
         "data/desktop-directories/quillery-other.directory\ndata/desktop-directories/quillery-tools.directory\n"},
        {"ShowGroup of an unknown group", {{"[ShowGroup(Nothing,1)]", false}}, ""},
        {"ShowGroup with a show command out of range",
         {{"[CreateGroup(Tools)]", true}, {"[ShowGroup(Tools,9)]", false}, {"[ShowGroup(Tools,x)]", false}},
         sortedGroup},
        {"ReplaceItem with no such item", {{"[CreateGroup(Tools)]", true}, {"[ReplaceItem(Quillery)]", false}},
         sortedGroup},
        {"AddItem with no group selected", {{"[AddItem(ed.exe,Editor)]", false}}, ""},
        {"AddItem without a command line", {{"[CreateGroup(Tools)]", true}, {"[AddItem(,Editor)]", false}},
         sortedGroup},
        {"AddItem with too many arguments",
         {{"[CreateGroup(Tools)]", true}, {"[AddItem(a.exe,A,,,,,/opt/a,b,,0,1)]", false}}, sortedGroup},
        {"DeleteGroup of an unknown group", {{"[DeleteGroup(Nothing)]", false}}, ""},
        {"an unknown command", {{"[Reformat(C:)]", false}}, ""},
        {"a command string that stops at its failing command",
         {{"[CreateGroup(Tools)][ShowGroup(Nothing,1)][AddItem(a.exe,A)]", false}}, sortedGroup},
        {"a name that tries to inject a command",
         {{"[CreateGroup(Tools)]", true}, {"[AddItem(a.exe,x)][DeleteGroup(Tools))]", false}}, sortedGroup},
        {"a group name with a control character", {{"[CreateGroup(\"Bad\x07Group\")]", false}}, ""},
        {"a broken string does nothing at all", {{"[CreateGroup(Tools)][CreateGroup(Other\x01)]", false}}, ""},
    };
    for (const auto& c : cases) {
        ScratchFolder folder;
        platform::resetContext();
        ProgmanClient fresh;
        for (const auto& [command, accepted] : c.commands) {
            EXPECT_EQ(fresh.send(command), accepted) << c.what << ": " << command;
            // NOTPROCESSED means that the service was reached and turned the command down, which
            // sets a refusal apart from a failed connection or a timeout.
            if (!accepted) { EXPECT_EQ(fresh.lastError, DMLERR_NOTPROCESSED) << c.what << ": " << command; }
        }
        EXPECT_EQ(ScratchFolder::listing(folder.path()), c.files) << c.what;
    }
}

TEST_F(ProgmanTest, AwkwardPathsReadBackExactly) {
    const char* const folders[] = {
        "with blank", "a,b", "q\"uote", "dollar$HOME", "per%cent%%", "back\\slash\\\\", "tick`s", "semi;colon",
        "paren(s)", "br[ack]ets", "trailing ", " leading", "\xC3\xA4nderung", "new\\nline-look",
    };
    for (const char* name : folders) {
        // The name is used both as a folder and inside the item's name, so it passes through the
        // command quoting and then the escaping of the desktop entry. Reading the entry must give
        // back the same bytes.
        std::string folder = scratch.file(name);
        // The group name needs its quotes because of the comma. Making the group again on every
        // pass succeeds and selects it.
        ASSERT_TRUE(client.send("[CreateGroup(\"Tools, Misc\")][AddItem(" + progmanQuoted("run me.exe --flag \"x y\"") +
                                "," + progmanQuoted(std::string("Item ") + name) + ",,,,," + progmanQuoted(folder) + ",,0)]"))
            << name;
        // The file name encodes the item name; find it among the group's items.
        std::string found;
        for (const auto& file : std::filesystem::directory_iterator(scratch.file(apps())))
            if (desktopValue(file.path().string(), "Name") == std::string("Item ") + name) found = file.path().string();
        ASSERT_FALSE(found.empty()) << name;
        EXPECT_EQ(desktopValue(found, "Path"), folder) << name;
        // A program without quotes ends at the first blank, so "run" is the program and gets the
        // folder in front, and "me.exe" is just its first argument. The quoted "x y" stays a
        // single argument.
        std::vector<std::string> expected = {folder + "/run", "me.exe", "--flag", "x y"};
        EXPECT_EQ(execArguments(desktopValue(found, "Exec")), expected) << name;
        EXPECT_EQ(validate(found), "") << name;
        std::filesystem::remove(found);
    }
    // A quoted program keeps its blanks.
    ASSERT_TRUE(client.send("[AddItem(" + progmanQuoted("\"my prog.exe\" a%b") + ",Spaced,,,,," + progmanQuoted(scratch.file("x y")) +
                            ")]"));
    // In the file name the comma of "Tools, Misc" is written _2c and the blank _20. The command
    // above names no group: the item goes to the one the loop selected last.
    std::string spaced = scratch.file(apps() + "quillery-tools_2c_20misc-spaced.desktop");
    // Quotes around the program keep "my prog" together, the .exe still goes, and the percent sign
    // in the argument survives the Exec line, where it has a meaning of its own.
    EXPECT_EQ(execArguments(desktopValue(spaced, "Exec")),
              (std::vector<std::string>{scratch.file("x y") + "/my prog", "a%b"}));
    EXPECT_EQ(validate(spaced), "");
    EXPECT_EQ(validate(scratch.file("data/desktop-directories/quillery-tools_2c_20misc.directory")), "");
    EXPECT_EQ(desktopValue(scratch.file("data/desktop-directories/quillery-tools_2c_20misc.directory"), "Name"),
              "Tools, Misc");
}

TEST_F(ProgmanTest, AFailedWriteIsAFailedCommand) {
    // A plain file in the place of a parent folder makes every attempt to create something below
    // it fail, even for a user whom permission bits would not stop.
    ScratchFolder::write(scratch.file("blocker"), "a file where a folder should be");
    setenv("XDG_DATA_HOME", scratch.file("blocker/data").c_str(), 1);
    EXPECT_FALSE(client.send("[CreateGroup(Tools)]"));
    EXPECT_EQ(client.lastError, DMLERR_NOTPROCESSED);
    // The group whose files could not be written must not be remembered either, or later items
    // would go to a group that does not exist on disk.
    EXPECT_FALSE(client.send("[ShowGroup(Tools,1)]"));
    setenv("XDG_DATA_HOME", scratch.dataHome().c_str(), 1);
    ASSERT_TRUE(client.send("[CreateGroup(Tools)]"));
    // The same trick one level down: the group is fine, but its items' folder is taken by a file.
    ScratchFolder::write(scratch.file("data/applications"), "a file where the items go");
    EXPECT_FALSE(client.send("[AddItem(ed.exe,Editor,,,,,/opt)]"));
    // The failed AddItem leaves no partial entry behind, and the blocking files are still there.
    EXPECT_EQ(files(),
              "blocker\nconfig/menus/applications-merged/quillery.menu\ndata/applications\n"
              "data/desktop-directories/quillery-tools.directory\n");
}

TEST_F(ProgmanTest, TheBaseFoldersDefaultBelowHome) {
    // The environment belongs to the whole process, so HOME is kept and put back as soon as the
    // command has run.
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", scratch.file("home").c_str(), 1);
    unsetenv("XDG_DATA_HOME");
    // The base directory rules accept absolute paths only. A relative value counts as unset, so
    // the configuration goes to .config below HOME, just as the data goes to .local/share.
    setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
    bool accepted = client.send("[CreateGroup(Tools)][AddItem(ed.exe,Editor)]");
    setenv("HOME", savedHome.c_str(), 1);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(ScratchFolder::listing(scratch.file("home")),
              ".config/menus/applications-merged/quillery.menu\n.local/share/applications/quillery-tools-editor.desktop\n"
              ".local/share/desktop-directories/quillery-tools.directory\n");
}

TEST_F(ProgmanTest, TestsCanMakeProgramManagerRefuseOrFail) {
    // The switches on this server stay as they are set, so each is turned off again before the
    // next part begins.
    platform::ProgmanServer& progman = platform::progmanServer();

    progman.refuseConnections(true);
    EXPECT_FALSE(client.send("[CreateGroup(Tools)]"));
    // With no conversation the command never leaves the client, which is why it is missing from
    // the count of received strings below.
    EXPECT_EQ(client.lastError, DMLERR_NO_CONV_ESTABLISHED);
    progman.refuseConnections(false);

    progman.setTimesOut(true);
    EXPECT_FALSE(client.send("[CreateGroup(Tools)]"));
    // Here the conversation exists and the string arrives, but no answer comes in time. The
    // listing that follows shows that it was not carried out.
    EXPECT_EQ(client.lastError, DMLERR_EXECACKTIMEOUT);
    progman.setTimesOut(false);
    EXPECT_EQ(files(), "");

    // A Program Manager whose start-up group has another name.
    progman.setCommandFilter([](const platform::ProgmanCommand& command) {
        // False refuses the command. The name is tested first, so arguments[0] is read only for
        // ShowGroup, which is sent with arguments throughout this sequence.
        return !(command.name == "ShowGroup" && command.arguments[0] == "StartUp");
    });
    std::string target = scratch.file("opt");
    // The ninth mark is the refused ShowGroup. Two more commands make and show "Start Up", and the
    // rest goes on with that name.
    EXPECT_EQ(installSequence(target), "++.+.+++x++.++");
    EXPECT_TRUE(std::filesystem::exists(scratch.file("config/autostart/quillery-startup-quillery_20set_20hook.desktop")));
    // The timed-out command, then the sequence with its second try.
    ASSERT_EQ(progman.received().size(), 15u);
    EXPECT_EQ(progman.received()[9], "[ShowGroup(StartUp,1)]");
    EXPECT_EQ(progman.received()[11], "[ShowGroup(Start Up,1)]");
}

}  // namespace
