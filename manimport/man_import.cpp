#include "man_import.h"

#include "man_page_file.h"
#include "page_import.h"
#include "roff_document.h"

#include "core/entry_key.h"
#include "core/record_stream.h"

#include <algorithm>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

bool ManImport::KeyOrder::operator()(const std::string& a, const std::string& b) const {
    return compareKeys(a, b) < 0;
}

std::vector<std::string> ManImport::defaultFolders() {
    return {"/usr/share/man/man2", "/usr/share/man/man3"};
}

std::string ManImport::pageNameOf(const std::string& path) {
    std::string base = std::filesystem::path(path).filename().string();
    if (base.size() > 3 && base.compare(base.size() - 3, 3, ".gz") == 0) base.resize(base.size() - 3);
    std::size_t dot = base.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == base.size()) return base;
    return base.substr(0, dot) + "(" + base.substr(dot + 1) + ")";
}

void ManImport::addPath(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        // Pages first, then the links to them, so that a page is read and
        // named as itself before any link to it comes up.
        std::vector<std::string> pages, links;
        std::filesystem::directory_iterator it(path, error), end;
        for (; !error && it != end; it.increment(error)) {
            std::error_code typeError;
            if (!it->is_regular_file(typeError)) continue;
            (it->is_symlink(typeError) ? links : pages).push_back(it->path().string());
        }
        if (error) {
            ++counts_.pagesUnreadable;
            counts_.problems.push_back(path + ": " + error.message());
        }
        std::sort(pages.begin(), pages.end());
        std::sort(links.begin(), links.end());
        for (const auto& f : pages) addFile(f);
        for (const auto& f : links) addFile(f);
        return;
    }
    addFile(path);
}

void ManImport::addFile(const std::string& path) {
    // Installed pages are often links to the page that describes a whole
    // family; each file is read once, under its own name.
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (!readFiles_.insert({info.st_dev, info.st_ino}).second) {
            ++counts_.aliasPages;
            return;
        }
    }
    std::string name = path;
    std::error_code error;
    if (std::filesystem::is_symlink(path, error)) {
        std::filesystem::path real = std::filesystem::canonical(path, error);
        if (!error) name = real.string();
    }
    ManPageText page = readManPageFile(path);
    if (!page.ok) {
        ++counts_.pagesUnreadable;
        counts_.problems.push_back(path + ": " + page.problem);
        return;
    }
    addPageText(page.text, pageNameOf(name));
}

void ManImport::addPageText(std::string_view source, const std::string& pageName) {
    // A NUL would cut a record short for every reader of the export.
    if (source.find('\0') != std::string_view::npos) {
        ++counts_.pagesUnreadable;
        counts_.problems.push_back(pageName + ": holds NUL bytes: not a roff source");
        return;
    }
    ++counts_.pagesRead;
    RoffDocument document = RoffDocument::parse(source);
    ImportCounts pageCounts;
    std::vector<FunctionDescription> descriptions = importPage(document, pageName, pageCounts);
    for (auto& d : descriptions) {
        if (EntryKey::check(d.key()) != EntryKey::Check::Ok) {
            ++pageCounts.tooLong;
            continue;
        }
        // The first page that describes a name keeps it: pages are read in
        // name order, so the result does not depend on the file system.
        auto [it, added] = records_.try_emplace(d.key(), std::string());
        if (!added) {
            ++pageCounts.repeatedAcrossPages;
            continue;
        }
        std::string text = d.serialise();
        if (text.size() > RecordStream::kMaxRecordLength) {
            // The converter refuses records this long: keep the description
            // without its offered values rather than lose it.
            for (int i = 0; i < d.argumentCount(); ++i) d.argument(i)->clearAlternatives();
            text = d.serialise();
            ++pageCounts.alternativesDropped;
        }
        if (text.size() > RecordStream::kMaxRecordLength) {
            records_.erase(it);
            ++pageCounts.tooLong;
            continue;
        }
        it->second = std::move(text);
        ++pageCounts.functionsImported;
    }
    counts_.add(pageCounts);
}

std::string ManImport::exportText() const {
    std::string out;
    for (const auto& [key, text] : records_) out += text;
    out += "[@EOF]\n";
    return out;
}
