// The help viewer started to show the read-me before installing: by its
// absolute path with an argument vector (never a command line a blank could
// split), shown maximised, and waited for by the installer.
#pragma once

#include <sys/types.h>

#include <string>

class DocumentViewer {
public:
    DocumentViewer() = default;
    ~DocumentViewer();
    DocumentViewer(const DocumentViewer&) = delete;
    DocumentViewer& operator=(const DocumentViewer&) = delete;

    // Starts `program --text document`; false when it cannot be started.
    bool start(const std::string& program, const std::string& document);
    // True until the viewer has ended (then it is collected).
    bool running();
    // After it ended: whether it ended with success (the user closed it).
    bool endedWell() const { return endedWell_; }

private:
    pid_t child_ = -1;
    bool endedWell_ = false;
};
