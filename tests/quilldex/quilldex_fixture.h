// The main program on the headless display: a scratch folder with its own
// settings file and database, message boxes answered from a script, and
// ways to find what the program opened.
#pragma once

#include "quilldex_app.h"

#include "platform/user/test_driver.h"

#include <deque>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

namespace quilldex_test {

// A fresh folder, removed with the object.
class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct Record {
    std::string key;
    std::string text;  // empty: "[@Key]" and the key
};

// A database of the records (any order); true when written whole.
bool makeDatabase(const std::string& path, const std::vector<Record>& records);
// A database of n made-up keys, a few class members among them.
bool makeLargeDatabase(const std::string& path, int n);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& text);
// The clipboard's CF_TEXT, empty when there is none.
std::string clipboardText();
// The first line of a catalogue message, as a box shows it.
std::string messageStart(const char* module, int number);

struct Box {
    std::string text;
    UINT type = 0;
};

// Records every message box and answers questions from a queue (No when empty).
class Boxes {
public:
    Boxes();
    ~Boxes();
    Boxes(const Boxes&) = delete;
    Boxes& operator=(const Boxes&) = delete;
    std::vector<Box> shown;
    std::deque<int> answers;
    // Called as each box shows, to look at the windows behind it.
    std::function<void()> whileShown;
    // True when a box began with that catalogue message.
    bool saw(const char* module, int number) const;
    // The catalogue messages seen, as "MODULE n", in order.
    std::vector<std::string> seen() const;
};

class QuilldexFixture {
public:
    // Writes the settings (the database, and the tips learned unless asked
    // not to) and makes the program.
    explicit QuilldexFixture(const std::vector<Record>& records, bool tipsLearned = true, SIZE screen = {1024, 768},
                             double scale = 1.0);
    ~QuilldexFixture();

    void startApp(const std::string& commandLine = "");
    void restart();
    void type(const std::string& text);
    void enter(const std::string& text);
    // The placeholder window an opened entry shows in, and its text.
    HWND entryWindow() const;
    std::string entryText() const;
    std::string entryCaption() const;
    void closeEntryWindow();
    std::string editText() const;

    platform::TestDriver driver;
    Scratch scratch;
    Boxes boxes;
    std::string ini;
    std::string database;
    std::unique_ptr<QuilldexApp> app;
};

}  // namespace quilldex_test
