// The built-in "PROGMAN" service: Program Manager's command strings, carried
// out on freedesktop menu entries (platform/ddeml/progman_store.h).
//
//   CreateGroup(name[,file[,common]])   makes the group (again: no change) and selects it
//   ShowGroup(name,show[,common])       selects a group that exists; show is 1..8
//   AddItem(cmdline[,name[,icon[,index[,x,y[,dir[,hotkey[,minimize[,separate]]]]]]]])
//                                       adds an item to the selected group, replacing one
//                                       of the same name
//   ReplaceItem(name), DeleteItem(name) remove the selected group's item; fail when there
//                                       is none
//   DeleteGroup(name[,common])          removes a group that exists
//
// Names compare ignoring case. A string of several commands is carried out in
// order and stops at the first that fails; it is processed only when all of
// them were. A string that does not parse does nothing at all.
#pragma once

#include "dde_server.h"
#include "progman_command.h"
#include "progman_store.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

class ProgmanServer : public DdeServer {
public:
    bool acceptsConnection(const std::string& topic) override;
    DdeExecuteResult execute(const std::string& topic, const std::string& command) override;

    // Test seams: what a missing, failing or hung Program Manager would do.
    // A filter that returns false fails that command before it runs.
    using CommandFilter = std::function<bool(const ProgmanCommand&)>;
    void refuseConnections(bool refuse) { refuseConnections_ = refuse; }
    void setCommandFilter(CommandFilter filter) { filter_ = std::move(filter); }
    void setTimesOut(bool timesOut) { timesOut_ = timesOut; }

    // Every command string received, in order, whatever came of it.
    const std::vector<std::string>& received() const { return received_; }
    const std::string& selectedGroup() const { return selected_; }
    const ProgmanStore& store() const { return store_; }

private:
    bool run(const ProgmanCommand& command);

    ProgmanStore store_;
    std::string selected_;
    std::vector<std::string> received_;
    CommandFilter filter_;
    bool refuseConnections_ = false;
    bool timesOut_ = false;
};

}  // namespace platform
