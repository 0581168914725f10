#include "internal_error.h"

#include "checked_exit.h"
#include "message_catalog.h"

void reportInternalError(const char* source, int line) {
    // A report raised while a report is being shown (its message box failing,
    // say) must not loop: the program ends at once.
    static bool reporting = false;
    if (!reporting) {
        struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{reporting};
        reporting = true;
        if (MessageCatalog* catalog = MessageCatalog::programCatalog()) {
            catalog->show(catalog->mainWindow(), "MSG", 4, source ? source : "", line);
        } else {
            MessageCatalog fallback;
            fallback.setTitle("Quillery");
            fallback.show(nullptr, "MSG", 4, source ? source : "", line);
        }
    }
    CheckedFatalExit();
}
