// The one rule for the names of the system's own files.
#include "platform/kernel/program_files.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgramFiles, PlatformNamesBecomeLocalFiles) {
    const struct {
        const char* platformName;
        const char* local;
    } cases[] = {
        {"quilldex.exe", "quilldex"},
        {"HOOK.EXE", "HOOK"},
        {"/opt/quill dex/unhook.Exe", "/opt/quill dex/unhook"},
        {"hotclaw.dll", "libhotclaw.so"},
        {"/opt/q/hotclaw.DLL", "/opt/q/libhotclaw.so"},
        {"msgs.dat", "msgs.dat"},
        {"readme.wri", "readme.wri"},
        {"quilldex", "quilldex"},
        {".exe", ".exe"},
        {"/a.exe/", "/a.exe/"},
        {"dir.exe/tool", "dir.exe/tool"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::localFileName(c.platformName), c.local) << c.platformName;
}

}  // namespace
