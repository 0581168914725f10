/*
 * Checks how the program ends on a fatal error, from the plain fatal exit up to an internal error
 * reported through a message catalogue. Death tests run their statement in a child process and
 * match its exit status and standard error, so a catalogue made inside the braces is registered in
 * that child. The other fatal tests install an observer that throws FatalSeen, which brings
 * control back to the test.
 */
#include "core/checked_exit.h"
#include "core/internal_error.h"
#include "core/message_catalog.h"

#include "alert_recorder.h"
#include "platform/kernel/fatal.h"
#include "temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Thrown by the observers to carry out what the exit call was given. The message is copied into a
// string, so it does not depend on the caller's buffer.
struct FatalSeen {
    UINT action;
    std::string message;
};

TEST(FatalAppExitDeathTest, WritesFatalExitAndTheTextThenEndsWithAFailure) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(FatalAppExit(0, "Fatal Exit"), ::testing::ExitedWithCode(platform::kFatalExitStatus),
                "^Fatal Exit\n$");
    // A text other than "Fatal Exit" follows it after a colon, while that text itself and a null
    // pointer both give the bare line.
    EXPECT_EXIT(FatalAppExit(0, "the disk went away"), ::testing::ExitedWithCode(platform::kFatalExitStatus),
                "^Fatal Exit: the disk went away\n$");
    EXPECT_EXIT(FatalAppExit(0, nullptr), ::testing::ExitedWithCode(platform::kFatalExitStatus), "^Fatal Exit\n$");
    EXPECT_EXIT(CheckedFatalExit(), ::testing::ExitedWithCode(platform::kFatalExitStatus), "^Fatal Exit\n$");
}

TEST(FatalAppExit, TheObserverSeesTheCallInsteadOfTheProcessEnding) {
    platform::resetContext();
    platform::setFatalExitObserver([](UINT action, const char* message) { throw FatalSeen{action, message}; });
    try {
        CheckedFatalExit();
    } catch (const FatalSeen& seen) {
        EXPECT_EQ(seen.action, 0);
        EXPECT_EQ(seen.message, "Fatal Exit");
    }
    platform::resetContext();
}

TEST(CheckedBeep, BeepsWithTheDefaultSound) {
    AlertRecorder alerts;
    CheckedBeep();
    ASSERT_EQ(alerts.beeps.size(), 1u);
    EXPECT_EQ(alerts.beeps[0], 0xFFFF);
}

TEST(InternalErrorDeathTest, NamesTheSourceAndLineThroughTheProgramCatalogueAndEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder folder;
    const std::string path = folder.write("msgs.dat", "@MSG\n0004F Internal error in %s, line %d.\n");
    // The reset comes first because it also forgets the program catalogue; done after
    // becomeProgramCatalog, it would undo the registration.
    EXPECT_EXIT(
        {
            platform::resetContext();
            MessageCatalog catalog(path);
            catalog.setTitle("Quillery: Adb To Txt");
            catalog.becomeProgramCatalog();
            reportInternalError("..\\src\\indx", 93);
        },
        ::testing::ExitedWithCode(platform::kFatalExitStatus),
        "^Quillery: Adb To Txt\nInternal error in \\.\\.\\\\src\\\\indx, line 93\\.\nFatal Exit\n$");
}

// Covers two ways the catalogue can fail the report: nothing is written to none.dat, so message 4
// is not found, and the second file gives message 4 the letter N, which does not end the program
// by itself. The patterns have no leading ^ because other text comes before the part they match.
TEST(InternalErrorDeathTest, EndsEvenWhenTheCatalogueCannotSayIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempFolder folder;
    const std::string path = folder.write("msgs.dat", "@MSG\n0004N Internal error in %s, line %d.\n");
    const std::string none = folder.file("none.dat");
    EXPECT_EXIT(
        {
            platform::resetContext();
            MessageCatalog catalog(none);
            catalog.becomeProgramCatalog();
            reportInternalError("rs", 32);
        },
        ::testing::ExitedWithCode(platform::kFatalExitStatus), "Message 4 of MSG not found\\.\nFatal Exit\n$");
    // A catalogue that gives the report a harmless letter still ends the program.
    EXPECT_EXIT(
        {
            platform::resetContext();
            MessageCatalog catalog(path);
            catalog.becomeProgramCatalog();
            reportInternalError("rs", 60);
        },
        ::testing::ExitedWithCode(platform::kFatalExitStatus), "line 60\\.\nFatal Exit\n$");
}

// The child registers no catalogue, so the title and text must come from the default one. The
// pattern stops after the line number and accepts whatever follows.
TEST(InternalErrorDeathTest, WithoutAProgramCatalogueTheOneBesideTheProgramSpeaks) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::resetContext();
            reportInternalError("..\\src\\indx", 121);
        },
        ::testing::ExitedWithCode(platform::kFatalExitStatus),
        "^Quillery\nInternal error in \\.\\.\\\\src\\\\indx, line 121\\.\n");
}

// Since the observer throws instead of letting the process end, the box shown before the exit can
// be examined here. Its owner is the window given to setMainWindow, as reportInternalError takes
// no window itself.
TEST(InternalError, TheReportIsOwnedByTheMainWindow) {
    TempFolder folder;
    AlertRecorder alerts;
    platform::setFatalExitObserver([](UINT action, const char* message) { throw FatalSeen{action, message}; });
    MessageCatalog catalog(folder.write("msgs.dat", "@MSG\n0004F Internal error in %s, line %d.\n"));
    catalog.becomeProgramCatalog();
    catalog.setMainWindow(HWND(5));
    EXPECT_THROW(reportInternalError("dadwin", 211), FatalSeen);
    ASSERT_EQ(alerts.boxes.size(), 1u);
    EXPECT_EQ(alerts.boxes[0].owner, HWND(5));
    EXPECT_EQ(alerts.boxes[0].text, "Internal error in dadwin, line 211.");
    EXPECT_EQ(alerts.boxes[0].type, MB_OK | MB_ICONSTOP);
}

}  // namespace
