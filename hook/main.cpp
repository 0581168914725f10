#include "hook_tool.h"

#include "core/message_catalog.h"

int main() {
    MessageCatalog messages;
    messages.setTitle("Quillery: Hook");
    messages.becomeProgramCatalog();
    HookTool tool(messages);
    const int status = tool.run();
    messages.release();
    return status;
}
