/*
 * Starts a program and keeps dispatching this program's messages until the child's module is no
 * longer in use. A window passed in is disabled after a successful start and enabled again on both
 * the normal and the quitting way out, so a failed start leaves it untouched.
 */
#include "converter_run.h"

#include "core/path_helpers.h"
#include "platform/kernel/program_files.h"

RunOutcome runAndWait(const char* program, const std::string& argument, UINT showCommand, HWND disabled) {
    RunOutcome outcome;
    // By absolute path: the program beside us, never one found elsewhere.
    std::string path = platform::localFileName(programPath(program));
    // LoadModule takes two words here: a fixed 2, then the show command.
    const WORD show[2] = {2, static_cast<WORD>(showCommand)};
    LOADPARMS parameters;
    parameters.lpCmdLine = argument.c_str();
    parameters.lpCmdShow = show;
    HINSTANCE child = LoadModule(path.c_str(), &parameters);
    if (child.value < 32) {
        outcome.result = RunResult::NotStarted;
        outcome.startError = child.value;
        return outcome;
    }
    // A window that was already disabled stays disabled afterwards.
    bool wasEnabled = disabled && IsWindow(disabled) && IsWindowEnabled(disabled);
    if (wasEnabled) EnableWindow(disabled, FALSE);
    MSG message;
    while (GetModuleUsage(child) > 0) {
        if (!GetMessage(&message, HWND(), 0, 0)) {
            // The program is ending: the main loop must see the quit too.
            PostQuitMessage(static_cast<int>(message.wParam));
            outcome.result = RunResult::Quitting;
            break;
        }
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    if (wasEnabled && IsWindow(disabled)) EnableWindow(disabled, TRUE);
    return outcome;
}
