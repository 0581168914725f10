#include "hook_remover.h"

#include "core/message_catalog.h"

int main() {
    MessageCatalog messages;
    messages.setTitle("Quillery: Remove Hook");
    messages.becomeProgramCatalog();
    removeHook(messages);
    messages.release();
    return 0;
}
