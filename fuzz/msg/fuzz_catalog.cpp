// Arbitrary bytes as msgs.dat: the index, the fetch and the expansion must
// never read or write outside their buffers, whatever the file holds.
#include "core/message_catalog.h"
#include "core/message_expansion.h"
#include "platform/kernel/fatal.h"
#include "platform/user/message_box.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Thrown by the fatal exit observer to unwind out of a show call, so a fatal message ends that
// call and not the fuzzing process.
struct Ended {};

// The catalogue file of this fuzzing process, removed when it ends.
class ScratchFile {
public:
    // The process id in the name keeps fuzzing processes that run side by side from overwriting
    // each other's catalogue.
    ScratchFile() : path_("/tmp/fuzz_catalog." + std::to_string(getpid()) + ".dat") {}
    ~ScratchFile() { std::remove(path_.c_str()); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;
    const std::string& write(const std::uint8_t* data, std::size_t size) {
        if (std::FILE* f = std::fopen(path_.c_str(), "wb")) {
            if (size) std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
        return path_;
    }

private:
    std::string path_;
};

void quietAlerts() {
    platform::setMessageBoxHandler([](HWND, const char* text, const char* caption, UINT type) {
        volatile std::size_t touched = 0;
        // Reading up to the terminator through a volatile sum keeps the compiler from dropping the
        // reads, so a text without its NUL shows up as an overrun under a memory checker.
        for (const char* p = text; *p; ++p) touched = touched + static_cast<unsigned char>(*p);
        for (const char* p = caption; *p; ++p) touched = touched + 1;
        return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
    });
    platform::setBeepHandler([](UINT) {});
    platform::setFatalExitObserver([](UINT, const char*) { throw Ended{}; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static ScratchFile scratch;
    // A static initialiser runs once per process, so the handlers are in place before the first
    // catalogue is used and are not set again for later inputs.
    static const bool installed = (quietAlerts(), true);
    (void)installed;

    MessageCatalog catalog(scratch.write(data, size));
    catalog.setTitle("fuzz");
    const std::string longArgument(1500, 'x');

    // One fixed name, one meant to be absent, and at most three from the file itself, which bounds
    // the work per input.
    std::vector<std::string> names{"MSG", "NONE"};
    for (const MessageCatalog::Module& m : catalog.modules()) {
        if (names.size() >= 5) break;
        names.push_back(m.name);
    }
    // Ranges from 0 to 63, so it stays below the 64 bytes of the array it describes: a first byte
    // of 200 gives 8. Empty input has no first byte and uses 1.
    const std::size_t bufferSize = size ? data[0] % 64 : 1;
    for (const std::string& name : names) {
        for (int number : {-1, 0, 1, 2, 3, 4, 5, 12}) {
            char small[64];
            catalog.fetchText(name, number, small, bufferSize);
            std::string text;
            catalog.fetchText(name, number, text, 4095);
            std::string expanded;
            expandMessage(text, {}, expanded, MessageCatalog::kMaxExpanded);
            try {
                catalog.show(nullptr, name, number, 50, "disk", longArgument, -70000);
            } catch (const Ended&) {
            }
        }
    }
    catalog.defer("MSG", 4);
    try {
        catalog.showDeferred(nullptr);
    } catch (const Ended&) {
    }
    return 0;
}
