#include "portal_keyboard.h"

#include "../../kernel/directories.h"

#include <gio/gio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace platform::wayland {

namespace {

constexpr std::uint32_t kShiftL = 0xffe1, kControlL = 0xffe3, kAltL = 0xffe9;
// A token is a short printable word; anything else in the file is not one.
constexpr std::size_t kMaxToken = 256;

GVariant* optionsWith(const std::string& token) {
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&b, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
    return g_variant_builder_end(&b);
}

}  // namespace

std::string PortalKeyboard::defaultTokenFile() { return platform::windowsDirectory() + "/portal-token"; }

std::string PortalKeyboard::readToken(const std::string& file) {
    std::string token;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return token;
    char buffer[kMaxToken + 1];
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n <= 0 || static_cast<std::size_t>(n) > kMaxToken) return token;
    token.assign(buffer, static_cast<std::size_t>(n));
    while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.pop_back();
    for (char c : token)
        if (c <= ' ' || c >= 127) return {};
    return token;
}

bool PortalKeyboard::writeToken(const std::string& file, const std::string& token) {
    if (file == defaultTokenFile() && !platform::ensureWindowsDirectory()) return false;
    const std::string temporary = file + ".new";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string line = token + "\n";
    const bool written = ::fchmod(fd, 0600) == 0 && ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

std::unique_ptr<PortalKeyboard> PortalKeyboard::open(PortalBus& bus, const std::string& tokenFile, std::string& why) {
    if (bus.version(kInterface) == 0) {
        why = "the desktop offers no remote desktop portal to type with";
        return nullptr;
    }
    std::string session = bus.createSession(kInterface, why);
    if (session.empty()) return nullptr;
    std::unique_ptr<PortalKeyboard> k(new PortalKeyboard(bus, session));

    const std::string selectToken = bus.token();
    const std::string restore = readToken(tokenFile);
    GVariantBuilder select;
    g_variant_builder_init(&select, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&select, "{sv}", "handle_token", g_variant_new_string(selectToken.c_str()));
    g_variant_builder_add(&select, "{sv}", "types", g_variant_new_uint32(kKeyboard));
    // Kept until the user takes it back, so the prompt comes once.
    g_variant_builder_add(&select, "{sv}", "persist_mode", g_variant_new_uint32(kPersistUntilRevoked));
    if (!restore.empty()) g_variant_builder_add(&select, "{sv}", "restore_token", g_variant_new_string(restore.c_str()));
    PortalBus::Response selected;
    if (!bus.request(kInterface, "SelectDevices", g_variant_new("(oa{sv})", k->session_.c_str(), &select), selectToken,
                     selected, why))
        return nullptr;
    if (selected.code != 0) {
        why = "the desktop would not give us a keyboard";
        return nullptr;
    }
    const std::string startToken = bus.token();
    PortalBus::Response started;
    if (!bus.request(kInterface, "Start", g_variant_new("(os@a{sv})", k->session_.c_str(), "", optionsWith(startToken)),
                     startToken, started, why))
        return nullptr;
    guint32 devices = 0;
    if (started.code != 0 || !started.results ||
        !g_variant_lookup(started.results.get(), "devices", "u", &devices) || !(devices & kKeyboard)) {
        why = started.code == 1 ? "typing was refused at the desktop's prompt" : "the desktop gave us no keyboard";
        return nullptr;
    }
    const char* next = nullptr;
    if (g_variant_lookup(started.results.get(), "restore_token", "&s", &next) && next && *next)
        writeToken(tokenFile, next);
    return k;
}

PortalKeyboard::~PortalKeyboard() {
    std::string why;
    bus_.callOn(session_.c_str(), "org.freedesktop.portal.Session", "Close", nullptr, why);
}

bool PortalKeyboard::key(std::uint32_t keysym, bool down) {
    std::string why;
    return bus_.call(kInterface, "NotifyKeyboardKeysym",
                     g_variant_new("(oa{sv}iu)", session_.c_str(), nullptr, static_cast<gint32>(keysym), down ? 1u : 0u),
                     why) != nullptr;
}

bool PortalKeyboard::type(const std::vector<KeyStroke>& strokes) {
    const std::pair<unsigned, std::uint32_t> modifiers[] = {
        {KeyStroke::Shift, kShiftL}, {KeyStroke::Control, kControlL}, {KeyStroke::Alt, kAltL}};
    for (const KeyStroke& s : strokes) {
        bool ok = true;
        for (const auto& [bit, sym] : modifiers)
            if (s.modifiers & bit) ok = ok && key(sym, true);
        ok = ok && key(s.keysym, true) && key(s.keysym, false);
        // Released whatever happened: nothing may stay held on the desktop.
        for (const auto& [bit, sym] : modifiers)
            if (s.modifiers & bit) key(sym, false);
        if (!ok) return false;
    }
    return true;
}

}  // namespace platform::wayland
