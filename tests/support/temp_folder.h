// A scratch folder removed with everything in it at the end of a test.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the X's in place, so the pattern has to be a writable string. When it
        // fails path_ stays empty, and the destructor then removes nothing.
        std::string pattern = (std::filesystem::temp_directory_path() / "quill-msg-XXXXXX").string();
        path_ = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() {
        // With an error_code remove_all reports file errors there instead of throwing, and a throw
        // out of a destructor would end the program.
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }
    std::string write(std::string_view name, std::string_view bytes) const {
        const std::string where = file(name);
        std::ofstream(where, std::ios::binary) << bytes;
        return where;
    }

private:
    std::string path_;
};
