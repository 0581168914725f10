// The menu group and the start-up item, made by sending the program manager
// its command strings over DDE, one conversation per command. Every argument
// is quoted, so a folder name with blanks, commas or brackets stays one
// argument; names that a command cannot carry are refused before this.
#pragma once

#include "platform/win16.h"

#include <string>

class MessageCatalog;

class ProgmanGroups {
public:
    static constexpr const char* kGroup = "Vantorel";

    ProgmanGroups(MessageCatalog& catalog, HWND owner);
    ~ProgmanGroups();
    ProgmanGroups(const ProgmanGroups&) = delete;
    ProgmanGroups& operator=(const ProgmanGroups&) = delete;

    // DdeInitialize for a client only; false when it fails.
    bool start();
    void end();

    // True when the program manager carried out the command.
    bool command(const std::string& text);
    // command; on failure SETUP 6, then the question SETUP 8 with the command:
    // No stops the sequence (no command is sent after it) and the
    // installation ends unfinished with status 1; Yes marks it failed.
    bool confirm(const std::string& text);

    // The whole sequence for a system installed in `target`.
    void makeGroups(const std::string& target);
    bool failed() const { return failed_; }
    bool stopped() const { return stopped_; }

    // The text as one quoted argument, a '"' in it doubled.
    static std::string quoted(const std::string& text);

private:
    MessageCatalog& catalog_;
    HWND owner_;
    DWORD instance_ = 0;
    bool failed_ = false;
    bool stopped_ = false;
};
