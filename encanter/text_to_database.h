// encanter: builds a new database from its text export. The old database is
// replaced as a whole, and only by a complete new one.
#pragma once

#include <string>
#include <vector>

class MessageCatalog;

// Exit statuses of the converters.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;
// The database was made, but records too long to store were left out.
inline constexpr int kExitSkipped = 2;

// Runs one conversion for the program's arguments (not counting the program
// name) and gives the exit status. Records whose lines exceed 30000
// characters, or whose key exceeds 299, are left out: each one's key goes to
// standard error, and the final message counts them.
int convertTextToDatabase(const std::vector<std::string>& arguments, MessageCatalog& messages);
