// A scratch folder for one help test, removed afterwards; the platform's
// per-user folder (win.ini) and the runtime folder of help requests point
// into it while it lives.
#pragma once

#include <string>

class HelpScratch {
public:
    HelpScratch();
    ~HelpScratch();
    HelpScratch(const HelpScratch&) = delete;
    HelpScratch& operator=(const HelpScratch&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string runtimeFolder() const { return path_ + "/run"; }
    std::string winIni() const { return path_ + "/config/quillery/win.ini"; }

    static std::string read(const std::string& path);
    static void write(const std::string& path, const std::string& text);

private:
    std::string path_;
    std::string saved_[2];
    bool had_[2] = {false, false};
};
