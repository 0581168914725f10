// Where the help viewer has been, with no window: the places shown, newest
// last (at most kMaxHistory), and the help files read for them, each read
// again when it changed on disk.
#pragma once

#include "help_file.h"
#include "help_topic.h"

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A place the viewer shows: a topic of a file, a file's index, or a page of
// its own (a message, a document, a manual page, a keyword's topics).
struct HelpPlace {
    enum class Kind { Topic, Index, Page };
    Kind kind = Kind::Topic;
    std::string file;  // the help file it belongs to; empty for a page of its own
    std::uint32_t topic = 0;
    std::string field;  // the index's field
    std::shared_ptr<HelpTopic> page;
    int top = 0;  // how far it was scrolled when left
};

class HelpNavigation {
public:
    static constexpr std::size_t kMaxHistory = 100;

    // A manual-page section ("man:" and the section) rather than a file.
    static bool isManFile(const std::string& file);

    // The file read, or the copy read before when the file has not changed
    // since; null with the problem when it cannot be read.
    const HelpFile* load(const std::string& path, HelpFile::Problem& problem);
    // A file read before, or null.
    const HelpFile* loaded(const std::string& path) const;

    bool empty() const { return history_.empty(); }
    std::size_t depth() const { return history_.size(); }
    HelpPlace& current() { return history_.back(); }
    const HelpPlace& current() const { return history_.back(); }
    // The topic of the current place (a file's topic, or a page of its own); null for the index or none.
    const HelpTopic* currentTopic() const;
    // Whether the current place belongs to a help file read (so it has contents and an index).
    bool inHelpFile() const;

    // Goes to the place; the one left keeps how far it was scrolled.
    void go(HelpPlace place, int leftAtTop);
    // Back to the place before; false when there is none.
    bool back();

    // The topic the current place's file has next, in file order after the
    // current topic and coming round, whose text holds `what` (ignoring
    // case); none when no other topic does.
    std::optional<std::uint32_t> nextTopicHolding(const std::string& what) const;
    // The one topic every keyword starting with `start` leads to; none when
    // `start` is empty or they lead to none or several.
    static std::optional<std::uint32_t> onlyTopic(const HelpFile& help, const std::string& start);
    // A page of its own listing a keyword's topics as links, under `title`.
    static std::shared_ptr<HelpTopic> keywordPage(const HelpFile& help, const HelpFile::IndexEntry& entry,
                                                  std::string title);

private:
    struct LoadedFile {
        HelpFile help;
        struct timespec changed{};
        off_t size = 0;
    };

    std::map<std::string, std::unique_ptr<LoadedFile>> files_;
    std::vector<HelpPlace> history_;  // the last one is shown
};
