// The portals' route against a fake portal on a bus of the test's own: the
// shortcut bound and its presses handed to the hook, the keysyms typed for a
// call, the restore token kept (mode 0600) and offered again, and a refusal
// reported as such.
#include "fake_portal.h"
#include "private_bus.h"

#include "platform/backends/headless/headless_backend.h"
#include "platform/backends/wayland/portal_keyboard.h"
#include "platform/backends/wayland/wayland_desktop.h"
#include "platform/backends/wayland/wayland_session.h"
#include "platform/win16_keys.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

using platform::BackendDesktop;
using platform::BackendKeyGrabs;
using platform::DeliveredMessage;
using platform::wayland::PortalKeyboard;
using platform::wayland::WaylandDesktop;
using platform::wayland::WaylandSession;

// Members are destroyed in reverse order, so the fake portal goes while the bus it is connected to
// still runs. Keep bus declared first. The token file lives as long as the fixture, which lets one
// test open two sessions on it.
struct PortalFixture {
    PrivateBus bus;
    std::string tokenFile;
    PortalFixture() {
        char folder[] = "/tmp/quillery-portal-XXXXXX";
        tokenFile = std::string(::mkdtemp(folder)) + "/portal-token";
    }
    // The file is removed first because rmdir refuses a folder that still holds something. A test
    // that never got a token has no file, and that unlink simply fails.
    ~PortalFixture() {
        ::unlink(tokenFile.c_str());
        ::rmdir(tokenFile.substr(0, tokenFile.rfind('/')).c_str());
    }
    std::unique_ptr<FakePortal> portal;
    // The bus and a portal on it, offering what is asked.
    bool serve(FakePortal::Offer offer = {}) {
        // Without a bus the fake has nothing to connect to, so the test's assertion fails here and
        // prints the reason the bus kept.
        if (!bus.running()) return false;
        portal = std::make_unique<FakePortal>(offer);
        return portal->ready();
    }
    std::unique_ptr<WaylandSession> open(std::string& why) {
        std::unique_ptr<platform::Backend> x = std::make_unique<platform::HeadlessBackend>();
        return WaylandSession::openPortal(x, why, tokenFile);
    }
};

// Runs the session's wait until `done` holds (a few seconds at most).
template <class Done>
bool waitFor(WaylandSession& s, Done done) {
    // At most 300 turns of 10 ms, about three seconds. The condition is tested before each wait,
    // so one that already holds costs none.
    for (int i = 0; i < 300 && !done(); ++i) {
        platform::BackendEvent e;
        s.waitEvent(e, 10, {});
    }
    // Asked once more, since the last turn's wait may have brought what was missing.
    return done();
}

void type(WaylandSession& s, const std::string& text) {
    // Each character goes through unsigned char first, or one above 0x7F would be sign-extended
    // into a huge WPARAM where char is signed.
    for (char c : text)
        s.desktop().deliver(WaylandDesktop::kUnnamed,
                            DeliveredMessage{WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 0, true});
    platform::BackendEvent e;
    // The tests read the portal's calls straight after this single wait with a zero timeout, so
    // the typing has to be done by the time it returns.
    s.waitEvent(e, 0, {});
}

TEST(Portal, TheHotKeyIsBoundAsTheShortcutAndItsPressAndReleaseReachTheHook) {
    PortalFixture f;
    ASSERT_TRUE(f.serve()) << f.bus.why();
    FakePortal& portal = *f.portal;
    std::string why;
    auto s = f.open(why);
    ASSERT_TRUE(s) << why;
    EXPECT_STREQ(s->name(), "portal");
    std::vector<std::pair<WORD, LPARAM>> seen;
    // The modifier checks sit inside the hook because the held state matters while it runs. They
    // apply to the press and to the release alike.
    s->keyGrabs().setHook([&](WORD vk, LPARAM data) {
        seen.emplace_back(vk, data);
        // The hook reads the modifiers as the shortcut holds them: Xwayland sees no native keys.
        EXPECT_EQ(s->desktop().keyState(VK_SHIFT), 0x80);
        EXPECT_EQ(s->desktop().keyState(VK_CONTROL), 0);
        return true;
    });
    ASSERT_TRUE(s->keyGrabs().grab(VK_F12, BackendKeyGrabs::Shift, why)) << why;
    ASSERT_EQ(portal.callsOf("GlobalShortcuts.CreateSession").size(), 1u);
    const auto bound = portal.callsOf("GlobalShortcuts.BindShortcuts");
    ASSERT_EQ(bound.size(), 1u);
    // Compares GVariant's printed form, so the order of the dictionary's entries and the spacing
    // count too.
    EXPECT_NE(bound[0].find("[('quillery-key', {'description': <'Open Quillery'>, 'preferred_trigger': <'SHIFT+F12'>})]"),
              std::string::npos)
        << bound[0];
    portal.press(true);
    portal.press(false);
    // The fake works on its own thread, so both events have to be waited for before seen is looked
    // at.
    ASSERT_TRUE(waitFor(*s, [&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[0].first, VK_F12);
    // Bit 31 of a key message's LPARAM is the transition state: clear for a press, set for a
    // release.
    EXPECT_EQ(seen[0].second & (LPARAM(1) << 31), 0);
    EXPECT_NE(seen[1].second & (LPARAM(1) << 31), 0);
    EXPECT_EQ(s->keyGrabs().lastTime(), 1234u);
    // The same key again binds nothing new; letting it go closes the session.
    ASSERT_TRUE(s->keyGrabs().grab(VK_F12, BackendKeyGrabs::Shift, why));
    EXPECT_EQ(portal.callsOf("GlobalShortcuts.BindShortcuts").size(), 1u);
    s->keyGrabs().ungrab(VK_F12, BackendKeyGrabs::Shift);
    EXPECT_EQ(portal.callsOf("Session.Close").size(), 1u);
}

TEST(Portal, ACallIsTypedAsKeysymsAndTheRestoreTokenIsKeptAndOfferedAgain) {
    PortalFixture f;
    ASSERT_TRUE(f.serve()) << f.bus.why();
    FakePortal& portal = *f.portal;
    std::string why;
    {
        auto s = f.open(why);
        ASSERT_TRUE(s) << why;
        EXPECT_EQ(s->desktop().focused(), WaylandDesktop::kUnnamed);
        type(*s, "f(A);");
        EXPECT_EQ(s->desktop().typing(), BackendDesktop::Typing::Allowed);
        const auto keys = portal.callsOf("RemoteDesktop.NotifyKeyboardKeysym");
        std::string typed;
        for (const std::string& k : keys) {
            // "(objectpath '…', @a{sv} {}, 65, 1)"
            auto comma = k.rfind(", ");
            // The last ", " stands before the state and the one before it stands before the
            // keysym. From "…, 65, 1)" atoi reads 65 and 1, stopping at the comma and at the
            // bracket.
            auto before = k.rfind(", ", comma - 1);
            int sym = std::atoi(k.c_str() + before + 2);
            int state = std::atoi(k.c_str() + comma + 2);
            // Counting presses only keeps each character from appearing twice. Keysyms from 0x100
            // up, such as Shift's, are no Latin-1 characters and are left out.
            if (state == 1 && sym < 0x100) typed += static_cast<char>(sym);
        }
        EXPECT_EQ(typed, "f(A);");
        const auto selected = portal.callsOf("RemoteDesktop.SelectDevices");
        ASSERT_EQ(selected.size(), 1u);
        EXPECT_NE(selected[0].find("'types': <uint32 1>, 'persist_mode': <uint32 2>"), std::string::npos) << selected[0];
        // No token file exists yet, so the option has to be absent altogether, not sent empty.
        EXPECT_EQ(selected[0].find("restore_token"), std::string::npos) << selected[0];
        EXPECT_EQ(PortalKeyboard::readToken(f.tokenFile), "restore-1");
        struct stat info{};
        ASSERT_EQ(::stat(f.tokenFile.c_str(), &info), 0);
        // st_mode also holds the file type; the mask leaves the permission bits alone.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    // The next session offers the kept token, so the desktop asks no more.
    auto s = f.open(why);
    ASSERT_TRUE(s) << why;
    type(*s, "x");
    const auto selected = portal.callsOf("RemoteDesktop.SelectDevices");
    ASSERT_EQ(selected.size(), 2u);
    EXPECT_NE(selected[1].find("'restore_token': <'restore-1'>"), std::string::npos) << selected[1];
    // The second answer's token replaces the first in the file, so the next session would offer
    // the newest one.
    EXPECT_EQ(PortalKeyboard::readToken(f.tokenFile), "restore-2");
}

TEST(Portal, TypingRefusedAtThePromptIsReportedAndNothingIsTyped) {
    PortalFixture f;
    FakePortal::Offer offer;
    offer.refuseTyping = true;
    ASSERT_TRUE(f.serve(offer)) << f.bus.why();
    FakePortal& portal = *f.portal;
    std::string why;
    auto s = f.open(why);
    ASSERT_TRUE(s) << why;
    type(*s, "GetDC(hwnd);");
    EXPECT_EQ(s->desktop().typing(), BackendDesktop::Typing::Refused);
    EXPECT_TRUE(portal.callsOf("RemoteDesktop.NotifyKeyboardKeysym").empty());
    // After a refusal no token is kept, and reading gives an empty string.
    EXPECT_EQ(PortalKeyboard::readToken(f.tokenFile), "");
}

TEST(Portal, ADesktopWithoutTheShortcutsPortalIsNotTakenOver) {
    PortalFixture f;
    FakePortal::Offer offer;
    offer.shortcuts = false;
    ASSERT_TRUE(f.serve(offer)) << f.bus.why();
    std::string why;
    // Opening fails as a whole and why names the interface that is lacking.
    EXPECT_FALSE(f.open(why));
    EXPECT_NE(why.find("GlobalShortcuts"), std::string::npos) << why;
}

TEST(Portal, ATokenFileHoldingAnythingButOneWordIsNoToken) {
    PortalFixture f;
    // A line end is cut off, with or without a carriage return. A space inside the word, or 300
    // characters, makes the whole content no token.
    const std::pair<std::string, std::string> cases[] = {
        {"abc-123\n", "abc-123"}, {"abc\r\n", "abc"}, {"two words\n", ""}, {std::string(300, 'a'), ""}, {"", ""}};
    for (const auto& [content, token] : cases) {
        // The temporary stream truncates the old content and is closed at the end of the
        // statement, before readToken opens the file.
        std::ofstream(f.tokenFile, std::ios::binary) << content;
        EXPECT_EQ(PortalKeyboard::readToken(f.tokenFile), token) << content;
    }
}

}  // namespace
