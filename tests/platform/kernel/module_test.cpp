/*
 * Checks how modules get their handles and are found again: the running program, a library loaded
 * by name or path, and a library linked in. The probe library lets a test go from a name to a
 * handle, from the handle to a function's address, and from that address back to the handle. Loads
 * are counted per library, so the handle stays valid until each LoadLibrary has been matched by a
 * FreeLibrary. Failed loads return codes below 32 in place of a handle.
 */
#include "platform/context.h"
#include "platform/kernel/kernel.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

namespace {

class Modules : public ::testing::Test {
protected:
    void TearDown() override { platform::resetContext(); }
};

std::string selfPath() {
    char path[PATH_MAX + 1] = {};
    // readlink adds no NUL, so the string is built from the returned length. A failure gives an
    // empty string.
    ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

std::string fileName(HINSTANCE module) {
    char buffer[PATH_MAX + 1] = {};
    int n = GetModuleFileName(module, buffer, sizeof buffer);
    // Checked on each lookup, so callers need only compare the path: the count is the length of
    // the text without its NUL.
    EXPECT_EQ(n, static_cast<int>(std::string(buffer).size()));
    return buffer;
}

TEST_F(Modules, TheRunningProgramByNameAndFile) {
    HMODULE self = GetModuleHandle(nullptr);
    ASSERT_TRUE(self);
    EXPECT_GE(self.value, 32);
    // One module answers to all three names, because folder, extension and letter case do not
    // count in the comparison.
    for (const char* name : {"kernel_calls_test", "KERNEL_CALLS_TEST.EXE", "C:\\bin\\kernel_calls_test.exe"})
        EXPECT_EQ(GetModuleHandle(name), self) << name;
    EXPECT_FALSE(GetModuleHandle("nosuchmodule"));
    EXPECT_EQ(fileName(nullptr), selfPath());
    EXPECT_EQ(fileName(self), selfPath());
    char small[5];
    // A buffer of 5 takes 4 characters and the NUL, and the count leaves the NUL out.
    EXPECT_EQ(GetModuleFileName(self, small, sizeof small), 4);
    EXPECT_EQ(std::string(small), selfPath().substr(0, 4));
    EXPECT_EQ(GetModuleFileName(HINSTANCE(WORD(0x7777)), small, sizeof small), 0);  // unknown handle
    EXPECT_EQ(GetModuleFileName(self, small, 0), 0);
}

TEST_F(Modules, LibrariesLoadByPlatformNameCountUsesAndFindThemselves) {
    HINSTANCE library = LoadLibrary("kernelprobe.dll");  // libkernelprobe.so beside the program
    ASSERT_GE(library.value, 32);
    EXPECT_EQ(GetModuleHandle("kernelprobe"), library);
    EXPECT_EQ(fileName(library), std::filesystem::canonical(std::string(QUILL_BIN_DIR) + "/libkernelprobe.so").string());
    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(library, "probeAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(GetProcAddress(library, "noSuchExport"), nullptr);
    // The pointer holds the number 4 and no readable address, so it has to be recognised before
    // anything reads a name through it.
    EXPECT_EQ(GetProcAddress(library, reinterpret_cast<LPCSTR>(4)), nullptr);  // an ordinal
    // The library's code finds its own module, and so its own folder.
    EXPECT_EQ(platform::moduleFromAddress(reinterpret_cast<const void*>(answer)), library);
    EXPECT_EQ(platform::moduleFromAddress(reinterpret_cast<const void*>(&selfPath)), GetModuleHandle(nullptr));

    // The full path leads to the library that is already loaded, so the same handle comes back and
    // usage rises to 2. It then takes two frees before the name is no longer found.
    EXPECT_EQ(LoadLibrary((std::string(QUILL_BIN_DIR) + "/libkernelprobe.so").c_str()), library);
    EXPECT_EQ(GetModuleUsage(library), 2);
    FreeLibrary(library);
    EXPECT_EQ(GetModuleHandle("kernelprobe"), library);
    FreeLibrary(library);
    EXPECT_EQ(GetModuleUsage(library), 0);
    EXPECT_FALSE(GetModuleHandle("kernelprobe"));
    FreeLibrary(library);  // one too many: no harm
}

TEST_F(Modules, ALibraryLinkedIntoTheProgramIsFoundByName) {
    HMODULE libc = GetModuleHandle("libc.so.6");
    ASSERT_TRUE(libc);
    // C matches libc.so.6 once the lib prefix, the part from .so on and the case are set aside.
    EXPECT_EQ(GetModuleHandle("C"), libc);
    EXPECT_NE(fileName(libc).find("libc.so"), std::string::npos);
    EXPECT_NE(GetProcAddress(libc, "strlen"), nullptr);
}

TEST_F(Modules, TheSystemFolderIsTheProgramsFolder) {
    char folder[PATH_MAX + 1] = {};
    UINT n = GetSystemDirectory(folder, sizeof folder);
    std::string self = selfPath();
    EXPECT_EQ(std::string(folder), self.substr(0, self.rfind('/')));
    EXPECT_EQ(n, std::string(folder).size());
}

TEST_F(Modules, LoadLibraryFailuresAreErrorCodesBelow32) {
    TempFolder dir;
    std::string notALibrary = dir.file("fake.so");
    TempFolder::write(notALibrary, "not an ELF file");
    EXPECT_EQ(LoadLibrary("nosuchlibrary.dll").value, 2);
    EXPECT_EQ(LoadLibrary(nullptr).value, 2);
    // This file exists but cannot be loaded as a library, which gives 20 where a missing one gives
    // 2.
    EXPECT_EQ(LoadLibrary(notALibrary.c_str()).value, 20);
}

TEST_F(Modules, ProcInstancesAreTheProceduresThemselves) {
    using Procedure = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
    // A lambda without captures converts to a plain function pointer, so the two addresses can be
    // compared directly.
    Procedure procedure = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 7; };
    Procedure instance = MakeProcInstance(procedure, GetModuleHandle(nullptr));
    EXPECT_EQ(instance, procedure);
    FreeProcInstance(instance);
}

}  // namespace
