/*
 * Reads the installer's options as text and turns them into numbers that compare directly.
 * Required versions and those from GetVersion come out in the same form, so a plain integer
 * comparison can decide between them.
 */
#include "setup_options.h"

#include "platform/win16.h"

#include <limits>

namespace {

std::string readValue(const std::string& ini, const char* section, const char* key, const char* fallback) {
    char buffer[300] = {};
    // A missing section or key gives the fallback; a value over 299 characters is cut to fit.
    GetPrivateProfileString(section, key, fallback, buffer, sizeof buffer, ini.c_str());
    return buffer;
}

// Reads decimal digits at `at`, stopping at the first other character.
int readNumber(const std::string& text, std::size_t& at, int& digits) {
    int value = 0;
    digits = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        // Once the value has six digits, further ones are consumed and counted but not added. It
        // stays at 999999 or less, so major * 100 cannot overflow an int.
        if (value < 100000) value = value * 10 + (text[at] - '0');
        ++digits;
        ++at;
    }
    return value;
}

}  // namespace

SetupOptions SetupOptions::read(const std::string& iniPath) {
    SetupOptions options;
    std::string chance = readValue(iniPath, "Options", "readchance", "N");
    // Only a capital Y counts here; "y" means no.
    options.readChance = !chance.empty() && chance[0] == 'Y';
    options.winVersion = readValue(iniPath, "Misc", "winversion", "3.0");
    options.dosVersion = readValue(iniPath, "Misc", "dosversion", "5.0");
    options.diskNeeded = readValue(iniPath, "Misc", "diskneeded", "0");
    return options;
}

int versionNumber(const std::string& text) {
    std::size_t at = text.find_first_not_of(' ');
    if (at == std::string::npos) return 0;
    int digits = 0;
    int major = readNumber(text, at, digits);
    int minor = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        minor = readNumber(text, at, digits);
        // "3.1" gives 310 like "3.10", while "3.05" has two digits and gives 305.
        if (digits == 1) minor *= 10;
    }
    // Only the last two digits of the minor part count, so it never spills into the major: "3.123"
    // gives 323.
    return major * 100 + minor % 100;
}

int platformVersion() {
    DWORD version = GetVersion();
    // The low byte is the major part: a low word of 0x0A03 gives 310.
    return (version & 0xFF) * 100 + ((version >> 8) & 0xFF);
}

int systemVersion() {
    DWORD version = GetVersion();
    // The high word has the opposite order, major in its upper byte: 0x0500 there gives 500.
    return ((version >> 24) & 0xFF) * 100 + ((version >> 16) & 0xFF);
}

std::uint64_t bytesNeeded(const std::string& diskNeeded) {
    constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t count = 0;
    std::size_t at = diskNeeded.find_first_not_of(' ');
    for (; at != std::string::npos && at < diskNeeded.size() && diskNeeded[at] >= '0' && diskNeeded[at] <= '9';
         ++at) {
        // Below this bound, count * 10 plus a digit of up to 9 still fits.
        if (count > (kMost - 9) / 10) return kMost;
        count = count * 10 + static_cast<std::uint64_t>(diskNeeded[at] - '0');
    }
    // "500" gives 500000 and "2M" gives 2000000; a small "m" does not count.
    std::uint64_t unit = diskNeeded.find('M') != std::string::npos ? 1000000 : 1000;
    return count > kMost / unit ? kMost : count * unit;
}
