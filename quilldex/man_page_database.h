// "New Database from Manual Pages...": a database of a library made from
// its installed manual pages, without a shell. The user picks the library
// (the C library first; then every Debian package that installs pages in
// sections 2 and 3, as dpkg-query tells); manimport and encanter, beside
// the program, make it while the progress clock turns; a failure is said
// with the converter's own words.
#pragma once

#include "platform/win16.h"

#include <functional>
#include <string>
#include <vector>

class MessageCatalog;

// The packages whose files lie in the section 2 and 3 folders, sorted, each
// once ("libpng-dev"), from dpkg-query -S; empty when it cannot be asked.
std::vector<std::string> installedManPagePackages();
// Parses dpkg-query -S output ("manpages-dev, libpng-dev:amd64: /usr/share/man/man3").
std::vector<std::string> packagesOfSearchOutput(const std::string& output);

// The database a package's pages make, named after its library: "libc.adb"
// for the C library's pages (manpages-dev), "libpng.adb" for libpng-dev.
std::string databaseNameFor(const std::string& package);

struct ManPageBuild {
    bool ok = false;
    std::string problem;  // the failing program's last words, when !ok
};

// Runs manimport (that package's pages, the C library's for manpages-dev)
// into the text export beside `database`, then encanter on it; messages go
// on being handled meanwhile and `owner` takes no input. `progress` is told
// 0 to 100 as the steps end.
ManPageBuild buildDatabaseFromManPages(const std::string& package, const std::string& database, HWND owner,
                                       const std::function<void(int percent)>& progress = {});

struct ManPageMenuServices {
    MessageCatalog& catalog;
    HWND owner;
    std::string currentDatabase;
    std::function<void()> closeCurrent;                    // before the current database is made anew
    std::function<void(const std::string&)> openDatabase;  // the new one, once made
};

// The menu action: asks for the library (the dialog "DLGMANPAGES"), asks
// before making an existing database anew, builds with the clock showing,
// says a failure (QUILLDEX 16) and opens the new database.
void newDatabaseFromManPages(const ManPageMenuServices& services);

// Adds the dialog's template once; safe to call again.
void addManPageResources();
