/*
 * Passes the command line to runConverterProgram along with the help texts, the title and
 * convertDatabaseToText as the conversion to run, and returns its result as the exit status.
 */
#include "database_to_text.h"

#include "core/converter_program.h"

int main(int argc, char** argv) {
    return runConverterProgram(argc, argv,
                               {"decanter", "Writes a function database out as its text export.",
                                "usage: decanter DATABASE\n"
                                "Reads DATABASE (its name ending in .adb) and replaces the text export beside it\n"
                                "(its name ending in .txt) by every record in key order.\n"},
                               "Quillery: Adb To Txt", convertDatabaseToText);
}
