// The file dialogs on a small folder made for each test: listing by filter,
// walking folders, the flags' questions and a buffer too small.
#include "modal_script.h"

#include "platform/dialogs/window_message_box.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <string>
#include <vector>

using platform::TestDriver;
namespace fs = std::filesystem;

namespace {

// Reads a list box through messages, first the count and then the items in order. A count of
// LB_ERR is negative, so the loop is skipped and the result is empty. LB_GETTEXT is given no
// buffer size, so entries must fit in 255 characters.
std::vector<std::string> listOf(HWND dialog, int id) {
    std::vector<std::string> out;
    LRESULT n = SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
        char text[256];
        SendDlgItemMessage(dialog, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

struct FileDialogTest : ::testing::Test {
    FileDialogTest() {
        // The dialogs' questions and warnings need a message box that the scripted keys can
        // answer.
        platform::dialogs::installWindowMessageBox();
        // The process id and the test's name keep tests that run side by side out of each other's
        // folders.
        root = fs::temp_directory_path() /
               ("quill_filedlg_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an interrupted run with the same name may have left, so the listings hold
        // just the files made here.
        fs::remove_all(root);
        fs::create_directories(root / "sub");
        for (const char* f : {"win31.adb", "OTHER.ADB", "notes.txt", "sub/inner.adb"}) std::ofstream(root / f) << "x";
    }
    ~FileDialogTest() override { fs::remove_all(root); }
    // Opens the dialog on rootText, which a test must set first, and returns its answer. The
    // buffers are members, so the chosen path and title can be read after the return; the next run
    // clears them. A smaller bufferSize provokes the error for a path that is too long.
    BOOL run(bool save, DWORD flags, std::vector<ModalScript::Step> steps, DWORD bufferSize = 256) {
        ModalScript script(driver, std::move(steps));
        file.assign(bufferSize, '\0');
        title.assign(256, '\0');
        OPENFILENAME ofn;
        // Pairs of a label and a pattern, separated by nulls. The list ends at two nulls in a row,
        // the second being the literal's own terminator.
        ofn.lpstrFilter = "Databases\0*.adb\0All files\0*.*\0";
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file.data();
        ofn.nMaxFile = bufferSize;
        ofn.lpstrFileTitle = title.data();
        ofn.nMaxFileTitle = 256;
        ofn.lpstrInitialDir = rootText.c_str();
        ofn.lpstrTitle = "OPEN DATABASE";
        ofn.Flags = flags;
        BOOL r = save ? GetSaveFileName(&ofn) : GetOpenFileName(&ofn);
        EXPECT_TRUE(script.finished());
        return r;
    }
    TestDriver driver;
    fs::path root;
    std::string rootText = "";
    std::vector<char> file, title;
};

constexpr DWORD kOpenFlags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_CREATEPROMPT;

TEST_F(FileDialogTest, ListsByFilterIgnoringCaseAndChoosesATypedName) {
    rootText = root.string();
    std::vector<std::string> files, folders, allFiles;
    BOOL r = run(false, kOpenFlags, {[&](HWND d) {
                                          files = listOf(d, kFileList);
                                          folders = listOf(d, kFolderList);
                                          // The combo box counts from 0 while nFilterIndex counts
                                          // from 1, so 1 here is the All files entry.
                                          SendDlgItemMessage(d, kFilterList, CB_SETCURSEL, 1, 0);
                                          // Setting the selection by message doesn't notify the
                                          // dialog, so the notice a user's choice would cause is
                                          // sent by hand, with the control's handle in the low
                                          // word and the code in the high word.
                                          SendMessage(d, WM_COMMAND, kFilterList,
                                                      MAKELPARAM(GetDlgItem(d, kFilterList).value, CBN_SELCHANGE));
                                          allFiles = listOf(d, kFileList);
                                          driver.typeText("win31.adb\r");
                                      }});
    EXPECT_TRUE(r);
    EXPECT_EQ(files, (std::vector<std::string>{"OTHER.ADB", "win31.adb"}));
    EXPECT_EQ(folders, (std::vector<std::string>{"[..]", "[sub]"}));
    // The two databases and notes.txt; inner.adb is missing because folders below are not
    // searched.
    EXPECT_EQ(allFiles.size(), 3u);
    // The temporary folder may be reached through a symbolic link, so the expected path is
    // resolved before comparing.
    EXPECT_EQ(std::string(file.data()), (fs::canonical(root) / "win31.adb").string());
    EXPECT_STREQ(title.data(), "win31.adb");
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogTest, FoldersAreEnteredFromTheirListAndByTypingAPath) {
    rootText = root.string();
    std::vector<std::string> inSub;
    BOOL r = run(false, kOpenFlags, {[&](HWND d) {
                                          SetFocus(GetDlgItem(d, kFolderList));
                                          // Entry 0 is the parent folder, so 1 is sub.
                                          SendDlgItemMessage(d, kFolderList, LB_SETCURSEL, 1, 0);
                                          driver.pressKey(VK_RETURN);
                                      },
                                      [&](HWND d) {
                                          inSub = listOf(d, kFileList);
                                          SetFocus(GetDlgItem(d, kFileNameField));
                                          // The path starts from the folder now shown: up from sub
                                          // to the root, then down into sub again. It also shows
                                          // that backslashes are accepted as separators.
                                          driver.typeText("..\\sub\\inner.adb\r");
                                      }});
    EXPECT_TRUE(r);
    EXPECT_EQ(inSub, (std::vector<std::string>{"inner.adb"}));
    EXPECT_EQ(std::string(file.data()), (fs::canonical(root) / "sub" / "inner.adb").string());
}

TEST_F(FileDialogTest, AMissingFileIsOfferedForCreationOrRefused) {
    rootText = root.string();
    // With the create prompt: No keeps the dialog, Yes takes the name.
    BOOL r = run(false, kOpenFlags, {[&](HWND) { driver.typeText("new.adb\r"); },
                                     [&](HWND) { driver.pressKey('N'); },
                                     [&](HWND d) {
                                         EXPECT_TRUE(IsWindowVisible(d));
                                         // The refused name is still in the field, so Enter alone
                                         // brings the question back.
                                         driver.pressKey(VK_RETURN);
                                     },
                                     [&](HWND) { driver.pressKey('Y'); }});
    EXPECT_TRUE(r);
    EXPECT_EQ(fs::path(file.data()).filename(), "new.adb");
    // Without it the file must exist: a warning, then the user gives up.
    r = run(false, OFN_FILEMUSTEXIST, {[&](HWND) { driver.typeText("gone.adb\r"); },
                                       [&](HWND) { driver.pressKey(VK_RETURN); },
                                       [&](HWND) { driver.pressKey(VK_ESCAPE); }});
    EXPECT_FALSE(r);
    // Cancelling also returns FALSE, and the error code of 0 is what tells it from a failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(FileDialogTest, SavingOverAFileAsksFirst) {
    rootText = root.string();
    // The fixture made notes.txt, so the name is taken. No returns to the dialog, Enter asks again
    // and Yes accepts.
    BOOL r = run(true, OFN_OVERWRITEPROMPT, {[&](HWND) { driver.typeText("notes.txt\r"); },
                                             [&](HWND) { driver.pressKey('N'); },
                                             [&](HWND) { driver.pressKey(VK_RETURN); },
                                             [&](HWND) { driver.pressKey('Y'); }});
    EXPECT_TRUE(r);
    EXPECT_EQ(fs::path(file.data()).filename(), "notes.txt");
}

TEST_F(FileDialogTest, APathLongerThanTheBufferIsAnErrorNotACutName) {
    rootText = root.string();
    // Eight bytes can't hold even the bare name, which needs ten with its terminator.
    BOOL r = run(false, kOpenFlags, {[&](HWND) { driver.typeText("win31.adb\r"); }}, 8);
    EXPECT_FALSE(r);
    EXPECT_EQ(CommDlgExtendedError(), FNERR_BUFFERTOOSMALL);
    WORD needed = 0;
    // On this error the first two bytes of the buffer hold the size required, terminator included,
    // in place of a path. They are copied out because the buffer is an array of characters.
    std::memcpy(&needed, file.data(), sizeof needed);
    EXPECT_EQ(needed, (fs::canonical(root) / "win31.adb").string().size() + 1);
}

}  // namespace
