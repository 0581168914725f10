// A scratch folder for one test, removed with everything in it afterwards,
// that also points XDG_CONFIG_HOME (and so the Windows directory) into itself.
#pragma once

#include <string>

class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // The Windows directory while this folder is alive.
    std::string windowsDirectory() const { return path_ + "/config/quillery"; }

    static std::string read(const std::string& path);
    static void write(const std::string& path, const std::string& text);

private:
    std::string path_;
    std::string savedConfigHome_;
    bool hadConfigHome_ = false;
};
