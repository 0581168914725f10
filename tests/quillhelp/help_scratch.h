// A scratch folder for one help test (the shared one of the platform tests,
// which also points XDG_CONFIG_HOME and so win.ini inside it), with the
// runtime folder of help requests inside it too while it lives.
#pragma once

#include "scratch_folder.h"

#include <string>

class HelpScratch {
public:
    HelpScratch();
    ~HelpScratch();
    HelpScratch(const HelpScratch&) = delete;
    HelpScratch& operator=(const HelpScratch&) = delete;

    const std::string& path() const { return folder_.path(); }
    std::string file(const std::string& name) const { return folder_.file(name); }
    std::string runtimeFolder() const { return folder_.file("run"); }

    static std::string read(const std::string& path) { return ScratchFolder::read(path); }
    static void write(const std::string& path, const std::string& text) { ScratchFolder::write(path, text); }

private:
    ScratchFolder folder_;
    std::string savedRuntime_;
    bool hadRuntime_ = false;
};
