// The DDEML area of the platform context: registered applications, string
// handles, open conversations and the services that can be reached, with the
// built-in "PROGMAN" among them from the start.
#pragma once

#include "../context.h"
#include "ddeml.h"
#include "dde_server.h"
#include "progman_server.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct DdeInstance {
    PFNCALLBACK callback = nullptr;
    DWORD commands = 0;
    UINT lastError = DMLERR_NO_ERROR;
};

struct DdeString {
    std::string text;
    std::map<DWORD, int> uses;  // by application
};

// A conversation whose server went stays the client's until it disconnects;
// transactions on it fail with DMLERR_NO_CONV_ESTABLISHED.
struct DdeConversation {
    DWORD instance = 0;
    std::shared_ptr<DdeServer> server;  // null once the server has gone
    std::string topic;
};

struct DdeService {
    std::string name;
    std::shared_ptr<DdeServer> server;
};

struct DdeState : AreaState {
    DdeState();
    std::map<DWORD, DdeInstance> instances;
    DWORD nextInstance = 1;
    std::map<WORD, DdeString> strings;
    WORD nextString = 1;
    std::map<WORD, DdeConversation> conversations;
    WORD nextConversation = 1;
    std::vector<DdeService> services;
    std::shared_ptr<ProgmanServer> progman;
};

DdeState& ddeState();

// The built-in Program Manager service, for tests to steer.
ProgmanServer& progmanServer();
// Adds a service (replacing one of that name, compared ignoring case).
void registerDdeServer(const std::string& service, std::shared_ptr<DdeServer> server);
// Takes a service away: its conversations end, and each client hears
// XTYP_DISCONNECT unless it asked to skip disconnects.
void unregisterDdeServer(const std::string& service);

}  // namespace platform
