/*
 * Keeps two stores: the history of places, whose last element is the current one, and the parsed
 * help files by path. load is the one method that reads from disk; the queries on the current
 * place look its file up among those already loaded, and answer null, false or none when it is not
 * there. go appends to the history and back shortens it, so a reference to the current place must
 * not be held across either. The static helpers work on their arguments and touch neither store.
 */
#include "help_navigation.h"

#include "help_page.h"

#include <sys/stat.h>

#include <set>

bool HelpNavigation::isManFile(const std::string& file) { return file.rfind("man:", 0) == 0; }

// The pointer returned belongs to the cache and is good until a later load of the same path
// replaces that entry.
const HelpFile* HelpNavigation::load(const std::string& path, HelpFile::Problem& problem) {
    struct stat st{};
    if (stat(path.c_str(), &st) != 0) {
        problem.error = HelpFile::Error::Unreadable;
        return nullptr;
    }
    auto it = files_.find(path);
    // Size and both parts of the change time must agree, so a rewrite within the same second is
    // still noticed where the file system records fractions.
    if (it != files_.end() && it->second->size == st.st_size && it->second->changed.tv_sec == st.st_mtim.tv_sec &&
        it->second->changed.tv_nsec == st.st_mtim.tv_nsec)
        return &it->second->help;
    auto read = std::make_unique<LoadedFile>();
    // A failed read returns before the cache is touched: the older copy stays, and loaded still
    // finds it.
    if (!read->help.read(path, problem)) return nullptr;
    // The time and size come from before the read. If the file changes while it is being read,
    // they no longer match it and the next load reads again.
    read->changed = st.st_mtim;
    read->size = st.st_size;
    // Places shown from an older copy of the file stay in the history:
    // their topic numbers are looked up again in the new one.
    files_[path] = std::move(read);
    return &files_[path]->help;
}

const HelpFile* HelpNavigation::loaded(const std::string& path) const {
    auto it = files_.find(path);
    return it == files_.end() ? nullptr : &it->second->help;
}

const HelpTopic* HelpNavigation::currentTopic() const {
    if (history_.empty()) return nullptr;
    const HelpPlace& p = history_.back();
    if (p.kind == HelpPlace::Kind::Page) return p.page.get();
    if (p.kind != HelpPlace::Kind::Topic) return nullptr;
    const HelpFile* help = loaded(p.file);
    return help ? help->topic(p.topic) : nullptr;
}

bool HelpNavigation::inHelpFile() const {
    if (history_.empty()) return false;
    const std::string& file = history_.back().file;
    return !file.empty() && !isManFile(file) && loaded(file);
}

void HelpNavigation::go(HelpPlace place, int leftAtTop) {
    if (!history_.empty()) history_.back().top = leftAtTop;
    history_.push_back(std::move(place));
    // The 101st place pushes out the oldest one, which keeps the history at 100.
    if (history_.size() > kMaxHistory) history_.erase(history_.begin());
}

bool HelpNavigation::back() {
    // The last remaining place is not popped, so once something has been shown the history does
    // not become empty again.
    if (history_.size() < 2) return false;
    history_.pop_back();
    return true;
}

std::optional<std::uint32_t> HelpNavigation::nextTopicHolding(const std::string& what) const {
    if (history_.empty()) return std::nullopt;
    const HelpPlace& p = history_.back();
    const HelpFile* help = p.file.empty() ? nullptr : loaded(p.file);
    if (!help) return std::nullopt;
    const auto& topics = help->topics();
    // topics.size() stands for "no current topic", as on the index or a page of its own; the scan
    // below then starts at topic 0.
    std::size_t current = topics.size();
    for (std::size_t i = 0; i < topics.size(); ++i)
        if (p.kind == HelpPlace::Kind::Topic && topics[i].number == p.topic) current = i;
    for (std::size_t step = 1; step <= topics.size(); ++step) {
        // With 5 topics and position 3 current, the steps give 4, 0, 1, 2 and then 3, where the
        // loop ends.
        std::size_t i = (current == topics.size() ? step - 1 : (current + step) % topics.size());
        if (i == current) break;
        if (HelpPage::topicHolds(topics[i], what)) return topics[i].number;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> HelpNavigation::onlyTopic(const HelpFile& help, const std::string& start) {
    if (start.empty()) return std::nullopt;
    // A set, because several keywords may lead to the same topic, and that still counts as one.
    std::set<std::uint32_t> topics;
    for (const HelpFile::IndexEntry* e : help.matching(start)) topics.insert(e->topics.begin(), e->topics.end());
    if (topics.size() != 1) return std::nullopt;
    return *topics.begin();
}

std::shared_ptr<HelpTopic> HelpNavigation::keywordPage(const HelpFile& help, const HelpFile::IndexEntry& entry,
                                                       std::string title) {
    auto page = std::make_shared<HelpTopic>();
    page->title = std::move(title);
    for (std::uint32_t n : entry.topics) {
        const HelpTopic* t = help.topic(n);
        HelpParagraph p{HelpParagraph::Kind::Bullet, {}};
        // A topic that is not found is listed by its number, so the page has a bullet for each
        // entry.
        p.spans.push_back(HelpSpan{t ? t->title : std::to_string(n), HelpSpan::Link::Topic, n, {}});
        page->paragraphs.push_back(std::move(p));
    }
    return page;
}
