// Writers killed at every write-family call, as a crash or an out-of-memory
// kill ends them: whatever call the kill lands on, the database is read whole
// afterwards, holding the records from before the change or from after it.
// The kill comes from kill_at_write (LD_PRELOAD), at the 1st, 2nd ... call,
// until a run gets through; the index is far larger than one write's piece,
// so a rewrite of it takes several calls.
#include "core/index_file.h"
#include "program_run.h"
#include "wait_and_read.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 6000;          // an index of about 190 000 bytes, six pieces of a write
constexpr int kMaxKillPoints = 400;  // a writer needing more calls is itself a fault

struct Outcome {
    bool killed = false;
    int status = -1;
    std::string out;
};

std::string slurp(const fs::path& path) { return quilltest::readFile(path.string()); }

void spill(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string record(const std::string& key, const std::string& what) {
    return "[@Key]" + key + "\n[@Function]" + what + "\n";
}

class CrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("crash-test-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        db_ = (dir_ / "api.adb").string();
        text_ = (dir_ / "api.txt").string();
        IndexFile file;
        ASSERT_TRUE(file.open(db_));
        for (int i = 0; i < kKeys; ++i) {
            const std::string key = "Function_" + std::to_string(100000 + i);
            ASSERT_EQ(file.put(key, record(key, "number " + std::to_string(i))), IndexFile::PutStatus::Ok);
        }
        file.close();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // One of our programs; killed at the given write-family call (0: never).
    Outcome run(const std::string& name, const std::vector<std::string>& args, const std::string& input, long killAt) {
        quilltest::ProgramRun how;
        how.args = args;
        how.input = input;
        if (killAt > 0)
            how.environment = {"LD_PRELOAD=" + std::string(KILL_AT_WRITE), "QUILL_KILL_AT=" + std::to_string(killAt)};
        const quilltest::ProgramOutcome ran = quilltest::runProgram(quilltest::builtProgram(name), how);
        return {ran.signal == SIGKILL, ran.exitStatus, ran.out};
    }

    // The keys adbtool lists, or a note of why it could not.
    std::string keys() {
        Outcome r = run("adbtool", {"keys", db_}, "", 0);
        return r.status == 0 ? r.out : "adbtool keys exited " + std::to_string(r.status);
    }

    // Runs the writer once per kill point, each time on the database as it
    // was before, and checks what every kill left; the last run is whole.
    // `watched` is a key whose record must be the old or the new one.
    void killEverywhere(const std::string& program, const std::vector<std::string>& args, const std::string& input,
                        const std::string& watched = "") {
        const std::string before = slurp(db_);
        const std::string text = fs::exists(text_) ? slurp(text_) : std::string();
        const std::string oldKeys = keys();
        const std::string oldRecord = watched.empty() ? "" : run("adbtool", {"show", db_, watched}, "", 0).out;
        // What the change gives when nothing stops it.
        Outcome whole = run(program, args, input, 0);
        ASSERT_EQ(whole.status, 0) << program;
        const std::string newKeys = keys();
        const std::string newRecord = watched.empty() ? "" : run("adbtool", {"show", db_, watched}, "", 0).out;
        ASSERT_TRUE(oldKeys != newKeys || oldRecord != newRecord) << "the change changes nothing";

        int points = 0;
        for (long at = 1; at <= kMaxKillPoints; ++at) {
            fs::remove_all(dir_);
            fs::create_directories(dir_);
            spill(db_, before);
            if (!text.empty()) spill(text_, text);
            Outcome r = run(program, args, input, at);
            const std::string now = keys();
            EXPECT_TRUE(now == oldKeys || now == newKeys)
                << program << " killed at write-family call " << at << " left: " << now.substr(0, 200);
            if (!watched.empty()) {
                const std::string shown = run("adbtool", {"show", db_, watched}, "", 0).out;
                EXPECT_TRUE(shown == oldRecord || shown == newRecord) << "call " << at << ": " << shown;
            }
            // The export reads every record, so a torn index is seen there too.
            if (!text.empty()) spill(text_, text);
            EXPECT_EQ(run("decanter", {db_}, "", 0).status, 0) << program << " killed at call " << at;
            // A writer after the kill is not stopped by what the kill left.
            if (!r.killed) {
                EXPECT_EQ(r.status, 0);
                EXPECT_EQ(now, newKeys);
                break;
            }
            ++points;
            if (::testing::Test::HasFailure()) break;
        }
        EXPECT_GT(points, 3) << program << ": too few write calls to have tested anything";
        EXPECT_LT(points, kMaxKillPoints) << program << " never got through";
        std::printf("%s %s: killed at each of %d write-family calls\n", program.c_str(), args.front().c_str(), points);
    }

    fs::path dir_;
    std::string db_;
    std::string text_;
};

TEST_F(CrashTest, PutOfANewKey) { killEverywhere("adbtool", {"put", db_}, record("Aardvark", "new"), "Aardvark"); }

TEST_F(CrashTest, PutThatReplacesAKey) {
    killEverywhere("adbtool", {"put", db_}, record("Function_101500", "replaced"), "Function_101500");
}

TEST_F(CrashTest, RemoveOfAKey) { killEverywhere("adbtool", {"rm", db_, "Function_100007"}, ""); }

// A put that finds more than half of the file dead rewrites the whole file.
TEST_F(CrashTest, PutThatReclaimsTheSpace) {
    const std::string big = record("Bulk", std::string(25000, 'b'));
    std::string previous = slurp(db_);
    bool reclaimed = false;
    for (int i = 0; i < 60 && !reclaimed; ++i) {
        previous = slurp(db_);
        IndexFile file;
        ASSERT_TRUE(file.open(db_));
        {
            IndexFile::Update change = file.update();
            ASSERT_TRUE(change.ok());
            ASSERT_EQ(file.put("Bulk", big), IndexFile::PutStatus::Ok);
            ASSERT_TRUE(change.commit());
        }
        file.close();
        reclaimed = fs::file_size(db_) < previous.size();
    }
    ASSERT_TRUE(reclaimed) << "no put reclaimed the dead space";
    spill(db_, previous);
    killEverywhere("adbtool", {"put", db_}, record("Bulk", "small again"), "Bulk");
    EXPECT_LT(fs::file_size(db_), previous.size());
}

// The converter replaces the database as a whole, and only when complete.
TEST_F(CrashTest, EncanterRebuild) {
    std::string text;
    for (int i = 0; i < kKeys; i += 2) {
        const std::string key = "Rebuilt_" + std::to_string(100000 + i);
        text += record(key, "again");
    }
    spill(text_, text + "[@EOF]\n");
    killEverywhere("encanter", {db_}, "");
}

}  // namespace
