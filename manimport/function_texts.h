// The parts of a manual page's text that speak of one function each: a
// RETURN VALUE or STANDARDS text whose sentences open with function names
// ("strncpy() returns dst.") is cut at those names, once; then the part about
// each function is a lookup.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

class FunctionTexts {
public:
    // `pieces` are paragraphs, each with its tags in front; each opens a sentence.
    explicit FunctionTexts(const std::vector<std::string>& pieces);

    // The sentences before the first name, which speak of every function,
    // then those that open with this function's name. Names set as a
    // heading over a sentence ("strcpy() strcat()" over "These functions
    // return dst.") are left out of it.
    std::string about(const std::string& function) const;

private:
    std::vector<std::string> segments_;                           // the first speaks of all
    std::map<std::string, std::vector<std::size_t>> segmentsOf_;  // function -> its segments, in order
};

// The words of a text between blanks (and, with `slash`, between '/' too:
// "POSIX.1-2001/SUSv3").
std::vector<std::string> wordsOf(const std::string& text, bool slash = false);
