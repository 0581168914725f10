// A scratch folder for one test, removed afterwards, with XDG_DATA_HOME and
// XDG_CONFIG_HOME pointed inside it (and restored at the end).
#pragma once

#include <string>

class ScratchFolder {
public:
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    std::string dataHome() const { return path_ + "/data"; }
    std::string configHome() const { return path_ + "/config"; }

    static std::string read(const std::string& path);
    static void write(const std::string& path, const std::string& bytes);
    // Every regular file below the folder, relative to it, sorted.
    static std::string listing(const std::string& folder);

private:
    std::string path_;
    std::string saved_[2];
    bool had_[2] = {false, false};
};
