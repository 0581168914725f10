#include "progman_server.h"

#include <strings.h>

namespace platform {

namespace {

bool is(const std::string& name, const char* expected) { return strcasecmp(name.c_str(), expected) == 0; }

bool argumentCount(const ProgmanCommand& command, std::size_t least, std::size_t most) {
    return command.arguments.size() >= least && command.arguments.size() <= most;
}

// A show command as ShowGroup takes it: a decimal 1..8.
bool validShowCommand(const std::string& text) {
    return text.size() == 1 && text[0] >= '1' && text[0] <= '8';
}

}  // namespace

bool ProgmanServer::acceptsConnection(const std::string& topic) {
    return !refuseConnections_ && (topic.empty() || is(topic, "PROGMAN"));
}

DdeExecuteResult ProgmanServer::execute(const std::string& topic, const std::string& command) {
    // Recorded before the checks, so refused and timed-out strings are listed too.
    received_.push_back(command);
    if (!is(topic, "PROGMAN")) return DdeExecuteResult::NotProcessed;
    if (timesOut_) return DdeExecuteResult::TimedOut;
    std::vector<ProgmanCommand> commands;
    if (!parseProgmanCommands(command, commands)) return DdeExecuteResult::NotProcessed;
    for (const ProgmanCommand& one : commands) {
        if (filter_ && !filter_(one)) return DdeExecuteResult::NotProcessed;
        // Nothing is rolled back: if "[CreateGroup(A)][ShowGroup(B,1)]" fails for want of B, group
        // A stays made and selected.
        if (!run(one)) return DdeExecuteResult::NotProcessed;
    }
    return DdeExecuteResult::Processed;
}

bool ProgmanServer::run(const ProgmanCommand& command) {
    const std::vector<std::string>& args = command.arguments;
    if (is(command.name, "CreateGroup")) {
        if (!argumentCount(command, 1, 3) || !store_.createGroup(args[0])) return false;
        selected_ = args[0];
        return true;
    }
    if (is(command.name, "ShowGroup")) {
        if (!argumentCount(command, 2, 3) || !validShowCommand(args[1]) || !store_.groupExists(args[0]))
            return false;
        selected_ = args[0];
        return true;
    }
    if (is(command.name, "AddItem")) {
        if (!argumentCount(command, 1, 10) || !store_.groupExists(selected_)) return false;
        ProgmanItem item;
        item.commandLine = args[0];
        if (args.size() > 1) item.name = args[1];
        if (args.size() > 2) item.iconPath = args[2];
        if (args.size() > 6) item.workingDirectory = args[6];
        return store_.addItem(selected_, item);
    }
    if (is(command.name, "ReplaceItem") || is(command.name, "DeleteItem")) {
        return argumentCount(command, 1, 1) && store_.groupExists(selected_) && store_.removeItem(selected_, args[0]);
    }
    if (is(command.name, "DeleteGroup")) {
        if (!argumentCount(command, 1, 2) || !store_.deleteGroup(args[0])) return false;
        if (strcasecmp(selected_.c_str(), args[0].c_str()) == 0) selected_.clear();
        return true;
    }
    return false;
}

}  // namespace platform
