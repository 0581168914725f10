// Any bytes as a manual page: the importer never crashes, whatever it
// writes reads back as clean descriptions in key order, and a version is
// always one of the standards it knows.
#include "man_import.h"
#include "page_import.h"

#include "core/entry_key.h"
#include "core/function_description.h"
#include "core/record_stream.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::set<std::string> standards = [] {
        std::set<std::string> s;
        for (const auto& name : knownStandards()) s.insert(versionFromStandards(name));
        return s;
    }();
    ManImport run;
    run.addPageText(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz(3)");
    std::string text = run.exportText();
    RecordStream stream;
    if (stream.openBytes(text) != RecordStream::OpenStatus::Ok) std::abort();
    RecordStream::Record record;
    std::string previous;
    RecordStream::Next next;
    while ((next = stream.next(record)) == RecordStream::Next::Record) {
        FunctionDescription d(record.body);
        if (!d.parseStatus().ok() || d.serialise() != record.body) std::abort();
        if (!d.version().empty() && !standards.count(d.version())) std::abort();
        if (!previous.empty() && compareKeys(previous, record.key) >= 0) std::abort();
        previous = record.key;
    }
    if (next != RecordStream::Next::End) std::abort();
    return 0;
}
