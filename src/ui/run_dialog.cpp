/*
 * Runs a modal dialog through a procedure instance that lasts for the one call, and reports a
 * dialog that could not be made.
 */
#include "run_dialog.h"

#include "core/internal_error.h"
#include "checked_calls.h"

namespace {
constexpr int kDialogBoxParamLine = 75;
}

int RunDialog(HWND parent, LPCSTR templateName, DLGPROC procedure, LPARAM parameter) {
    HINSTANCE instance = GetModuleHandle(nullptr);
    DLGPROC instanceProc = MakeProcInstance(procedure, instance);
    int result = DialogBoxParam(instance, templateName, parent, instanceProc, parameter);
    FreeProcInstance(instanceProc);
    // If the report returns, the caller still receives the -1.
    if (result == -1) reportInternalError(kWinerrSource, kDialogBoxParamLine);
    return result;
}
