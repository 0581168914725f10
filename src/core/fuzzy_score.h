// How well typed letters match a name, for the lookup list and every other
// place that finds a name from a few of its letters.
#pragma once

#include <string>
#include <string_view>

// The letters folded to lower case, blanks left out: what fuzzyScore wants.
std::string fuzzyLetters(std::string_view typed);

// Lower is better; INT_MAX when the letters are not all there in order.
// `row` is the candidate folded to lower case, `shownRow` the same text as
// shown (its capitals mark word starts); `letters` come from fuzzyLetters.
// The first letter's position counts once, each gap between letters once,
// and a letter that starts a word (after the front, a blank, '_' or a
// change to upper case) is free of its gap, so "cw" finds CreateWindow.
int fuzzyScore(std::string_view row, std::string_view shownRow, std::string_view letters);
