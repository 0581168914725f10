#include "help_scratch.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {
const char* const kVariables[2] = {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"};
}

HelpScratch::HelpScratch() {
    char pattern[] = "/tmp/quill-help-XXXXXX";
    const char* made = mkdtemp(pattern);
    path_ = made ? made : "/tmp";
    mkdir(runtimeFolder().c_str(), 0700);
    for (int i = 0; i < 2; ++i) {
        if (const char* old = std::getenv(kVariables[i])) {
            saved_[i] = old;
            had_[i] = true;
        }
    }
    setenv(kVariables[0], (path_ + "/config").c_str(), 1);
    setenv(kVariables[1], runtimeFolder().c_str(), 1);
}

HelpScratch::~HelpScratch() {
    for (int i = 0; i < 2; ++i) {
        if (had_[i])
            setenv(kVariables[i], saved_[i].c_str(), 1);
        else
            unsetenv(kVariables[i]);
    }
    std::error_code ignored;
    if (path_ != "/tmp") std::filesystem::remove_all(path_, ignored);
}

std::string HelpScratch::read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void HelpScratch::write(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}
