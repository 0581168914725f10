/*
 * Hands the command line, help texts and conversion function to the shared converter runner and
 * exits with the status it returns.
 */
#include "text_to_database.h"

#include "core/converter_program.h"

// The conversion accepts exactly one argument, from which both the database and text paths are
// derived.
int main(int argc, char** argv) {
    return runConverterProgram(argc, argv,
                               {"encanter", "Builds a function database from its text export.",
                                "usage: encanter DATABASE\n"
                                "Reads the text export beside DATABASE (its name ending in .txt) and replaces\n"
                                "DATABASE (its name ending in .adb) by a new database of its records.\n"},
                               "Quillery: Txt to Adb", convertTextToDatabase);
}
