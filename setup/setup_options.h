// The installer's options, from setup.ini beside it (sections and keys
// compare ignoring case):
//   [Options] readchance  a value beginning with Y offers the documentation
//   [Misc]    winversion  lowest platform version, major.minor ("3.0")
//             dosversion  lowest system version, major.minor ("5.0")
//             diskneeded  free space needed, in thousands of bytes, or in
//                         millions with an M anywhere in the value ("0")
#pragma once

#include <cstdint>
#include <string>

struct SetupOptions {
    bool readChance = false;
    std::string winVersion = "3.0";
    std::string dosVersion = "5.0";
    std::string diskNeeded = "0";

    static SetupOptions read(const std::string& iniPath);
};

// A version "major.minor" as major * 100 + minor, where a one-digit minor
// counts ten times (3.1 is 3.10), as the platform's two-digit minor has it.
// Missing parts count 0.
int versionNumber(const std::string& text);
// The platform's and the system's versions from GetVersion, in the same form.
int platformVersion();
int systemVersion();

// The bytes diskneeded asks for, in 64 bits; a value too large to count
// becomes the largest number, so it is never met by accident.
std::uint64_t bytesNeeded(const std::string& diskNeeded);
