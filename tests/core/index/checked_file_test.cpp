/*
 * Runs the checked close, seek, read and write calls on real descriptors, together with the
 * helpers that move a buffer in pieces. Short reads and the end of a file must pass as success,
 * while a call that truly fails must end the process with a report naming its own place.
 */
#include "core/checked_file.h"

#include "index_test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <string>
#include <unistd.h>

namespace {

using namespace index_test;

TEST(CheckedFile, ShortTransfersAndHighOffsetsAreSuccess) {
    ScratchDir dir;
    const std::string path = dir.file("five");
    writeFile(path, Bytes{'a', 'b', 'c', 'd', 'e'});
    const int fd = ::open(path.c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    char buffer[16] = {};
    EXPECT_EQ(CheckedRead(fd, buffer, sizeof buffer), 5);
    EXPECT_EQ(CheckedRead(fd, buffer, sizeof buffer), 0);  // at the end: no bytes, no failure
    // Seeking past the five bytes is allowed; writing one byte at 0xFFFF then makes the file
    // 0x10000 long.
    EXPECT_EQ(CheckedLseek(fd, 0xFFFF, SEEK_SET), 0xFFFF);
    EXPECT_EQ(CheckedWrite(fd, "z", 1), 1);
    EXPECT_EQ(CheckedLseek(fd, 0, SEEK_END), 0x10000);
    EXPECT_EQ(CheckedClose(fd), 0);
}

TEST(CheckedFile, PiecesMoveWholeBuffers) {
    ScratchDir dir;
    const std::string path = dir.file("big");
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    std::string data(100003, '\0');
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    EXPECT_EQ(writeInPieces(fd, data.data(), data.size()), data.size());
    CheckedLseek(fd, 0, SEEK_SET);
    // Ten bytes more than the file holds, so the read has to stop at its end and return the true
    // count.
    std::string back(data.size() + 10, '\0');
    EXPECT_EQ(readInPieces(fd, back.data(), back.size()), data.size());
    back.resize(data.size());
    EXPECT_EQ(back, data);
    CheckedClose(fd);
}

TEST(CheckedFileDeath, EachFailingCallReportsItsOwnLine) {
    struct Case {
        const char* call;
        std::function<void()> fail;
        const char* report;
    };
    // A pipe cannot be seeked and its read end cannot be written, which gives two dependable
    // failures.
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const int readEnd = pipeEnds[0];
    char buffer[4];
    const Case cases[] = {
        {"close", [] { CheckedClose(-1); }, "src.winerr, line 310"},
        {"seek on a pipe", [readEnd] { CheckedLseek(readEnd, 0, SEEK_SET); }, "src.winerr, line 322"},
        {"read of a closed handle", [&buffer] { CheckedRead(-1, buffer, sizeof buffer); }, "src.winerr, line 340"},
        {"write to a read end", [readEnd] { CheckedWrite(readEnd, "x", 1); }, "src.winerr, line 352"},
    };
    for (const Case& c : cases) {
        EXPECT_DEATH(
            {
                reportInternalErrorsPlainly();
                c.fail();
            },
            c.report)
            << c.call;
    }
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
}

}  // namespace
