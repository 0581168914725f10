// Any bytes as the word another program has selected, and as text typed into
// the lookup box: what is taken from the selection is a plain name or
// nothing, and the lookup's conversions and matches stay in bounds.
#include "lookup_text.h"
#include "primary_selection.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);

    std::string word = PrimarySelection::asIdentifier(text);
    if (!word.empty()) {
        if (word.size() > 299 || !isValidLookupText(word) || displayToKey(word) != word || keyToDisplay(word) != word) {
            std::fprintf(stderr, "the selection gave a word that is no plain name\n");
            std::abort();
        }
    }

    std::string key = displayToKey(text);
    if (!key.empty() && (key[0] == ' ' || key[0] == '\t')) std::abort();
    if (key.size() > text.size() + 2) std::abort();
    std::string shown = keyToDisplay(key);
    if (shown.size() > key.size() + 1) std::abort();
    (void)isValidLookupText(text);
    (void)sameIgnoringCase(text, key);
    return 0;
}
