// Requests for a viewer that already runs: only plain values cross between
// programs, so the request waits in a small file of its own in the user's
// runtime folder ($XDG_RUNTIME_DIR/quillery), and the viewer is told its
// number. The folder must be the user's alone (0700); each file is made new
// (O_EXCL, 0600) and is read only when it is a plain file of this user that
// nobody else may read or write, then removed.
#pragma once

#include "help_request.h"

#include <cstdint>
#include <string>

namespace platform {

class HelpRequestDrop {
public:
    // The folder under the given runtime folder; empty: $XDG_RUNTIME_DIR.
    explicit HelpRequestDrop(std::string runtimeFolder = {});

    // False when there is no runtime folder or it is not safe to use.
    bool usable(std::string& why) const;
    // Writes the request; its number (1 to 2^31-1) in number.
    bool put(const HelpRequest& request, std::uint32_t& number, std::string& why);
    // Reads and removes request number; false (with why) when it is missing,
    // not safe to trust, or not a valid request.
    bool take(std::uint32_t number, HelpRequest& request, std::string& why);

    const std::string& folder() const { return folder_; }
    static std::string fileName(std::uint32_t number);

private:
    // The folder, made when missing and checked; -1 with why when unsafe.
    int openFolder(std::string& why) const;

    std::string folder_;
};

}  // namespace platform
