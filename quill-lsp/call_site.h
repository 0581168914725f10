// What C text around a cursor means for completion and signature help: the
// word being typed, and the calls the cursor stands inside.
//
// The text is read from its start up to the cursor, with comments and string
// and character literals taken as the compiler takes them; brackets are
// matched as they open and close, and a ';' closes every bracket of its
// statement, so one unbalanced line does not hold the rest of the file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct CallFrame {
    std::string name;          // the identifier right before the '(' ("" for a plain bracket)
    std::size_t nameStart = 0; // its offset in the text
    int argument = 0;          // commas before the cursor at this call's own depth
};

struct CallSite {
    bool inComment = false;   // the cursor is inside a comment
    bool inLiteral = false;   // inside a string or character literal
    std::size_t wordStart = 0;  // the identifier the cursor ends, from here to the cursor
    std::string word;
    // The open calls around the cursor, the innermost first; only those of
    // the current statement's block ('{' stops the search).
    std::vector<CallFrame> calls;
};

CallSite findCallSite(std::string_view text, std::size_t cursor);

// The identifier that holds the offset (or ends right before it), or "".
std::string identifierAt(std::string_view text, std::size_t offset, std::size_t* start = nullptr);

bool isIdentifierChar(char c);
