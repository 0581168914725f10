// The texts of the lookup box: how a key is shown in the list (a class
// member with its name first), how typed or listed text becomes a key again,
// and which typed texts can name a function at all.
#pragma once

#include <string>
#include <string_view>

// CWnd::ShowWindow is shown as "ShowWindow CWnd", a::b::f as "f a::b"; a key
// without ':' is shown unchanged.
std::string keyToDisplay(std::string_view key);
// The same into out, which has room for key.size() characters; gives the
// shown form's length (never more than the key's).
std::size_t writeDisplay(std::string_view key, char* out);
// The inverse for the shown form: "ShowWindow CWnd" gives CWnd::ShowWindow.
// Blanks around the name and the qualifier are dropped; "name " (a name and
// blanks alone) gives "::name"; text without an inner blank is taken as it is.
std::string displayToKey(std::string_view text);
// A function name, its shown form or a qualified key, with blanks around.
bool isValidLookupText(std::string_view text);
// Equal but for the case of ASCII letters.
bool sameIgnoringCase(std::string_view a, std::string_view b);
// Blanks (spaces and tabs) off both ends.
std::string trimBlanks(std::string_view text);
