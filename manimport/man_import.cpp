#include "man_import.h"

#include "man_page_file.h"
#include "page_import.h"
#include "roff_document.h"

#include "core/entry_key.h"
#include "core/record_stream.h"

#include <algorithm>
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
        std::vector<std::string> files;
        std::filesystem::directory_iterator it(path, error), end;
        for (; !error && it != end; it.increment(error)) {
            std::error_code typeError;
            if (it->is_regular_file(typeError)) files.push_back(it->path().string());
        }
        if (error) {
            ++counts_.pagesUnreadable;
            counts_.problems.push_back(path + ": " + error.message());
        }
        std::sort(files.begin(), files.end());
        for (const auto& f : files) addFile(f);
        return;
    }
    addFile(path);
}

void ManImport::addFile(const std::string& path) {
    // Installed pages are often links to the page that describes a whole
    // family; each page is read once, under its own name.
    std::error_code error;
    std::filesystem::path real = std::filesystem::canonical(path, error);
    std::string name = error ? path : real.string();
    if (!readPaths_.insert(name).second) {
        ++counts_.aliasPages;
        return;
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
    ++counts_.pagesRead;
    RoffDocument document = RoffDocument::parse(source);
    ImportCounts pageCounts;
    std::vector<FunctionDescription> descriptions = importPage(document, pageName, pageCounts);
    for (auto& d : descriptions) {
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
