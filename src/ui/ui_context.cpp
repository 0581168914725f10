/*
 * Holds the single UiContext, made on first use; a reset assigns over it, so references to it stay
 * valid.
 */
#include "ui_context.h"

UiContext& uiContext() {
    static UiContext context;
    return context;
}

void resetUiContext() { uiContext() = UiContext(); }
