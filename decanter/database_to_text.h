// decanter: writes a database out as its text export, the records in key
// order, closed by the "[@EOF]" line.
#pragma once

#include <string>
#include <vector>

class MessageCatalog;

// Exit statuses of the converters.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;

// Runs one conversion for the program's arguments (not counting the program
// name) and gives the exit status. The database is only read: a missing or
// damaged one is refused and the export is not touched; the export is
// written beside it and replaces the old one only when complete.
int convertDatabaseToText(const std::vector<std::string>& arguments, MessageCatalog& messages);
