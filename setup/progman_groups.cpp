#include "progman_groups.h"

#include "core/message_catalog.h"

#include <vector>

namespace {

// DdeInitialize requires a callback, but this client waits for each transaction to finish, so
// there is nothing to answer here.
HDDEDATA CALLBACK answerNothing(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, DWORD, DWORD) { return HDDEDATA(); }

// The empty arguments hold the places of optional ones. For the target /opt/q the result is
// [AddItem("quilldex.exe","Quillery",,,,,"/opt/q",,0)].
std::string itemCommand(const char* program, const char* name, const std::string& target) {
    return "[AddItem(" + ProgmanGroups::quoted(program) + "," + ProgmanGroups::quoted(name) + ",,,,," +
           ProgmanGroups::quoted(target) + ",,0)]";
}

std::string replaceCommand(const char* name) { return "[ReplaceItem(" + ProgmanGroups::quoted(name) + ")]"; }

std::string showCommand(const std::string& group, int show) {
    return "[ShowGroup(" + ProgmanGroups::quoted(group) + "," + std::to_string(show) + ")]";
}

std::string createCommand(const std::string& group, const std::string& file) {
    return "[CreateGroup(" + ProgmanGroups::quoted(group) + "," + ProgmanGroups::quoted(file) + ")]";
}

}  // namespace

ProgmanGroups::ProgmanGroups(MessageCatalog& catalog, HWND owner) : catalog_(catalog), owner_(owner) {}

ProgmanGroups::~ProgmanGroups() { end(); }

bool ProgmanGroups::start() {
    // DdeInitialize takes a nonzero value as an existing instance to reinitialise, so it must be
    // zero for a new one.
    instance_ = 0;
    if (DdeInitialize(&instance_, answerNothing, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) {
        instance_ = 0;
        return false;
    }
    return true;
}

// Harmless to repeat: makeGroups' caller may end the session and the destructor then finds nothing
// to do.
void ProgmanGroups::end() {
    if (instance_) DdeUninitialize(instance_);
    instance_ = 0;
}

std::string ProgmanGroups::quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

bool ProgmanGroups::command(const std::string& text) {
    if (!instance_ || stopped_) return false;
    HSZ service = DdeCreateStringHandle(instance_, "PROGMAN", CP_WINANSI);
    if (!service) return false;
    bool done = false;
    if (HCONV conversation = DdeConnect(instance_, service, service, nullptr)) {
        std::vector<char> data(text.begin(), text.end());
        data.push_back('\0');
        DWORD result = 0;
        done = DdeClientTransaction(data.data(), static_cast<DWORD>(data.size()), conversation, HSZ(), CF_TEXT,
                                    XTYP_EXECUTE, 20000, &result) != HDDEDATA();
        if (!done) DdeGetLastError(instance_);
        DdeDisconnect(conversation);
    }
    DdeFreeStringHandle(instance_, service);
    return done;
}

bool ProgmanGroups::confirm(const std::string& text) {
    if (stopped_) return false;
    if (command(text)) return true;
    catalog_.show(owner_, "SETUP", 6);
    failed_ = true;
    // No is the user's answer, not a fault: the rest is not sent, and the
    // installation ends as a command-line program does when it fails.
    if (!catalog_.show(owner_, "SETUP", 8, text.c_str())) stopped_ = true;
    return false;
}

void ProgmanGroups::makeGroups(const std::string& target) {
    char folder[300] = {};
    GetWindowsDirectory(folder, sizeof folder);
    const std::string windows = folder;
    const std::string group = kGroup;

    confirm(createCommand(group, windows + "/" + group.substr(0, 8) + ".grp"));
    confirm(showCommand(group, 1));
    // Goes through command because there is no such item to replace on a first installation, and
    // that failure is expected. The item is added next in either case.
    command(replaceCommand("Quillery"));
    confirm(itemCommand("quilldex.exe", "Quillery", target));
    command(replaceCommand("Remove Hook"));
    confirm(itemCommand("unhook.exe", "Remove Hook", target));
    confirm(showCommand(group, 6));

    char startup[256] = {};
    GetPrivateProfileString("Settings", "Startup", "StartUp", startup, sizeof startup, "progman.ini");
    std::string startGroup = startup;
    confirm(createCommand(startGroup, windows + "/startup.grp"));
    // A refusal here means the group is not available under the configured name, so it leads to
    // the second name without troubling the user. Only failures of that fallback are put to the
    // user.
    if (!command(showCommand(startGroup, 1))) {
        startGroup = "Start Up";
        confirm(createCommand(startGroup, windows + "/startup.grp"));
        confirm(showCommand(startGroup, 1));
    }
    command(replaceCommand("Quillery Set Hook"));
    confirm(itemCommand("hook.exe", "Quillery Set Hook", target));
    confirm(showCommand(startGroup, 6));
}
