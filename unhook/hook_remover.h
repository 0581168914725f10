// Takes the keyboard hook away: asks the running hook tool to let the hot
// key go and end, and says what became of it.
#pragma once

class MessageCatalog;

// Waits up to two seconds for the hook tool to end. Gives the message shown
// (UNHOOK 1 "Hook removed.", 2 "No hook was present.", 3 it did not end).
int removeHook(MessageCatalog& messages);
