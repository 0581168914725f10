// GNOME's custom shortcut as the hook writes and removes it, against a
// settings store of the test's own: GNOME's two schemas made again
// (gnome-shortcuts.gschema.xml), kept in a key file, so no desktop is needed.
#include "platform/backends/headless/headless_backend.h"
#include "platform/backends/wayland/gnome_shortcut.h"
#include "platform/backends/wayland/shortcut_peers.h"
#include "platform/backends/wayland/wayland_session.h"
#include "platform/win16_keys.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

extern char** environ;

namespace {

constexpr UINT kOtherMessage = 0x0400 + 16;

using platform::BackendKeyGrabs;
using platform::wayland::GnomeShortcut;
using platform::wayland::ShortcutPeers;
using platform::wayland::WaylandSession;


// GSettings reads where its schemas and store are once per process: set up
// once, before the first test asks, in a folder of the run's own.
class SettingsStore : public ::testing::Environment {
public:
    // Prepares the store in an order that matters: the schema is copied, compiled by a child
    // process, and only then named in the environment. A failed compile is not reported here. It
    // stays in compiled_, which the tests that need the store assert first.
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
        // pointer to a literal.
        char folder[] = "/tmp/quillery-gsettings-XXXXXX";
        root_ = ::mkdtemp(folder);
        // GNOME's two schemas as far as the shortcut uses them: the same ids and keys.
        std::ifstream schemas(QUILL_SOURCE_DIR "/tests/platform/backends/wayland/gnome-shortcuts.gschema.xml");
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the compiler's process reads it.
        std::ofstream(root_ + "/quillery-test.gschema.xml") << schemas.rdbuf();
        std::string target = "--targetdir=" + root_;
        char a0[] = "glib-compile-schemas";
        std::string dir = root_;
        // posix_spawnp wants plain char pointers, so each argument lies in a named local that
        // lives until the call is over.
        char* argv[] = {a0, target.data(), dir.data(), nullptr};
        pid_t pid = -1;
        // Starting at -1 makes a compiler that could not be started count as failed. waitpid
        // overwrites it with the wait status, which is 0 only for a normal exit with code 0.
        int status = -1;
        if (posix_spawnp(&pid, "glib-compile-schemas", nullptr, nullptr, argv, environ) == 0) ::waitpid(pid, &status, 0);
        compiled_ = status == 0;
        ::setenv("GSETTINGS_SCHEMA_DIR", root_.c_str(), 1);
        ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
        ::setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
    }
    // No session bus: the portal is not looked for (nor a bus started for us).
    struct NoBus {
        // Must be in place before a session is opened. The destructor removes the variable and
        // does not put an earlier value back.
        NoBus() { ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quillery-bus", 1); }
        ~NoBus() { ::unsetenv("DBUS_SESSION_BUS_ADDRESS"); }
    };
    // Files go before the folders that hold them, deepest first, because rmdir takes only an empty
    // folder. Results are ignored, so a run that never wrote the key file passes over what is not
    // there.
    void TearDown() override {
        ::unlink((root_ + "/glib-2.0/settings/keyfile").c_str());
        ::rmdir((root_ + "/glib-2.0/settings").c_str());
        ::rmdir((root_ + "/glib-2.0").c_str());
        ::unlink((root_ + "/gschemas.compiled").c_str());
        ::unlink((root_ + "/quillery-test.gschema.xml").c_str());
        ::rmdir(root_.c_str());
    }
    static bool compiled() { return compiled_; }

private:
    std::string root_;
    // Static, since the tests have no pointer of their own type to the environment object, which
    // belongs to googletest.
    static inline bool compiled_ = false;
};

// The initializer is what counts: it registers the environment before main runs the tests.
// Googletest takes ownership and deletes the object, so nothing here may.
const auto* const kStore = ::testing::AddGlobalTestEnvironment(new SettingsStore);

// Reads the list through a GSettings object made for this call. The array ends with a null pointer
// and belongs to the caller, hence g_strfreev.
std::vector<std::string> listed() {
    GSettings* list = g_settings_new(GnomeShortcut::kListSchema);
    std::vector<std::string> out;
    gchar** paths = g_settings_get_strv(list, GnomeShortcut::kListKey);
    for (gchar** p = paths; p && *p; ++p) out.emplace_back(*p);
    g_strfreev(paths);
    g_object_unref(list);
    return out;
}

// Replaces the whole list. Only pointers are copied into raw, so the strings must live until the
// call returns; the null added at the end is how GSettings finds the array's end. The sync waits
// for the write to reach the store before a test goes on.
void setListed(const std::vector<const char*>& paths) {
    GSettings* list = g_settings_new(GnomeShortcut::kListSchema);
    std::vector<const gchar*> raw(paths.begin(), paths.end());
    raw.push_back(nullptr);
    g_settings_set_strv(list, GnomeShortcut::kListKey, raw.data());
    g_settings_sync();
    g_object_unref(list);
}

// The binding schema has no fixed path, so the path has to be given along with it. The key must be
// one the schema has, as GLib ends the program on an unknown key.
std::string bindingKey(const char* key) {
    GSettings* s = g_settings_new_with_path(GnomeShortcut::kBindingSchema, GnomeShortcut::kBindingPath);
    gchar* v = g_settings_get_string(s, key);
    std::string out = v;
    g_free(v);
    g_object_unref(s);
    return out;
}

TEST(GnomeShortcut, NamesKeysAsGnomesAcceleratorsDo) {
    // Shift is written before Control whatever the order of the flags, the letter Q becomes a
    // small q, and a key without a name gives an empty string instead of a guess.
    const std::tuple<WORD, unsigned, const char*> cases[] = {
        {VK_F12, 0, "F12"},
        {VK_F9, BackendKeyGrabs::Shift | BackendKeyGrabs::Control, "<Shift><Control>F9"},
        {VK_F1, BackendKeyGrabs::Alt, "<Alt>F1"},
        {'Q', BackendKeyGrabs::Control, "<Control>q"},
        {VK_NUMLOCK, 0, ""},
    };
    for (const auto& [vk, modifiers, binding] : cases) EXPECT_EQ(GnomeShortcut::bindingOf(vk, modifiers), binding) << vk;
    // Each argument gets its own single quotes, so the space in "my tools" does not split the path
    // in two.
    EXPECT_EQ(GnomeShortcut::commandLine({"/opt/my tools/hook", "--pressed"}), "'/opt/my tools/hook' '--pressed'");
}

TEST(GnomeShortcut, TheHookWritesItsShortcutBesideTheUsersAndTheEndTakesOnlyItsOwnAway) {
    ASSERT_TRUE(SettingsStore::compiled()) << "glib-compile-schemas failed";
    const char* mine = "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/custom0/";
    setListed({mine});
    // Declared before the session and so destroyed after it: the bus stays out of reach while the
    // session cleans up.
    SettingsStore::NoBus noBus;
    std::string why;
    std::unique_ptr<platform::Backend> x = std::make_unique<platform::HeadlessBackend>();
    auto s = WaylandSession::openGnome(x, why, {"/opt/quillery/hook", "--pressed"}, "/nonexistent/portal-token");
    ASSERT_TRUE(s) << why;
    EXPECT_STREQ(s->name(), "gnome");
    ASSERT_TRUE(s->keyGrabs().grab(VK_F12, BackendKeyGrabs::Shift, why)) << why;
    // The user's entry keeps its place and ours follows it. The comparison covers order as well as
    // content.
    EXPECT_EQ(listed(), (std::vector<std::string>{mine, GnomeShortcut::kBindingPath}));
    EXPECT_EQ(bindingKey("name"), "Quillery");
    EXPECT_EQ(bindingKey("binding"), "<Shift>F12");
    EXPECT_EQ(bindingKey("command"), "'/opt/quillery/hook' '--pressed'");
    // Grabbed again (a new hot key read): still listed once.
    ASSERT_TRUE(s->keyGrabs().grab(VK_F12, BackendKeyGrabs::Shift, why)) << why;
    EXPECT_EQ(listed().size(), 2u);
    s->keyGrabs().ungrab(VK_F12, BackendKeyGrabs::Shift);
    EXPECT_EQ(listed(), (std::vector<std::string>{mine}));
    // Taking the path off the list is not enough: the values stored under it must read back empty
    // too.
    EXPECT_EQ(bindingKey("command"), "");
    EXPECT_EQ(bindingKey("binding"), "");
}

TEST(GnomeShortcut, TheEndOfTheHookTakesTheShortcutAwayToo) {
    ASSERT_TRUE(SettingsStore::compiled()) << "glib-compile-schemas failed";
    setListed({});
    SettingsStore::NoBus noBus;
    std::string why;
    {
        // No ungrab in this block. The session goes out of scope with the key still grabbed, so
        // its destruction alone has to empty the list.
        std::unique_ptr<platform::Backend> x = std::make_unique<platform::HeadlessBackend>();
        auto s = WaylandSession::openGnome(x, why, {"hook", "--pressed"}, "/nonexistent/portal-token");
        ASSERT_TRUE(s) << why;
        ASSERT_TRUE(s->keyGrabs().grab(VK_F9, BackendKeyGrabs::Control, why)) << why;
        EXPECT_EQ(listed().size(), 1u);
    }
    EXPECT_TRUE(listed().empty());
}

// The command's message reaches the key grabs as a press and a release, and
// never a window; any other message passes on.
TEST(GnomeShortcut, ThePressedMessageGoesToTheGrabsAndOthersToTheWindows) {
    // Stands in for the real peers. Only attach does anything: it keeps the receiver ShortcutPeers
    // passes down, which lets the test play an arriving message by calling it.
    struct Inner : platform::BackendPeers {
        Receiver receiver;
        void attach(Finder, Receiver r, UserTimeTaker) override { receiver = std::move(r); }
        bool find(const char*, const char*, platform::PeerAddress&) override { return false; }
        bool post(const platform::PeerAddress&, UINT, WPARAM, LPARAM, unsigned long) override { return false; }
        bool send(const platform::PeerAddress&, UINT, WPARAM, LPARAM, LRESULT&, int) override { return false; }
    } inner;
    int presses = 0;
    std::vector<UINT> windows;
    ShortcutPeers peers(inner, [&] { ++presses; });
    // This receiver answers 0, so the 1 expected for the shortcut message can only come from
    // ShortcutPeers itself.
    peers.attach(nullptr, [&](std::uint32_t, UINT m, WPARAM, LPARAM, bool) -> LRESULT {
        windows.push_back(m);
        return 0;
    }, nullptr);
    ASSERT_TRUE(inner.receiver);
    EXPECT_EQ(inner.receiver(7, platform::kDesktopShortcutMessage, 0, 0, false), 1);
    inner.receiver(7, kOtherMessage, 0, 0, true);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(windows, (std::vector<UINT>{kOtherMessage}));

    GnomeShortcut shortcut({"hook", "--pressed"});
    std::vector<LPARAM> seen;
    // The hook is set but no key is grabbed, so a call to it would show up in seen.
    shortcut.setHook([&](WORD vk, LPARAM data) {
        EXPECT_EQ(vk, VK_F12);
        seen.push_back(data);
        return true;
    });
    shortcut.pressed();  // nothing grabbed: nothing to hand on
    EXPECT_TRUE(seen.empty());
}

}  // namespace
