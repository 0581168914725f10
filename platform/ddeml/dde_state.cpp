/*
 * Gives access to the DDE tables kept in the platform context and manages the list of services
 * that DdeConnect searches. Taking a service away cuts its conversations loose first and tells the
 * clients afterwards.
 */
#include "dde_state.h"

#include <strings.h>

namespace platform {

// The server is shared by the list and `progman`, so progmanServer() still works after the service
// is replaced or unregistered.
DdeState::DdeState() : progman(std::make_shared<ProgmanServer>()) { services.push_back({"PROGMAN", progman}); }

DdeState& ddeState() { return context().area<DdeState>(Area::Dde); }

ProgmanServer& progmanServer() { return *ddeState().progman; }

void registerDdeServer(const std::string& service, std::shared_ptr<DdeServer> server) {
    DdeState& state = ddeState();
    for (DdeService& known : state.services) {
        if (strcasecmp(known.name.c_str(), service.c_str()) == 0) {
            // The service keeps its place in the search order. Conversations already open hold
            // their own pointer and stay with the old server.
            known.server = std::move(server);
            return;
        }
    }
    state.services.push_back({service, std::move(server)});
}

void unregisterDdeServer(const std::string& service) {
    DdeState& state = ddeState();
    std::shared_ptr<DdeServer> gone;
    for (auto it = state.services.begin(); it != state.services.end(); ++it) {
        if (strcasecmp(it->name.c_str(), service.c_str()) == 0) {
            gone = it->server;
            state.services.erase(it);
            break;
        }
    }
    if (!gone) return;
    // Collected first, because a callback may disconnect and erase entries, which would break a
    // loop over the conversations.
    std::vector<std::pair<WORD, DWORD>> ended;
    for (auto& [key, conversation] : state.conversations) {
        if (conversation.server != gone) continue;
        conversation.server.reset();
        ended.emplace_back(key, conversation.instance);
    }
    for (const auto& [conversation, instance] : ended) {
        // Searched for each time, since an earlier callback may have uninitialised this
        // application.
        auto client = state.instances.find(instance);
        if (client == state.instances.end() || (client->second.commands & CBF_SKIP_DISCONNECTS)) continue;
        client->second.callback(XTYP_DISCONNECT, 0, HCONV(conversation), HSZ(), HSZ(), HDDEDATA(), 0, 0);
    }
}

}  // namespace platform
