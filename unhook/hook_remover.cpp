/*
 * Asks the hook tool's window to release its hook, then shows the user what came of it and returns
 * the same number. The request's answer is ignored: the tool counts as gone when its window can no
 * longer be found. That is checked about every 40 milliseconds for up to two seconds, and the
 * calling thread sleeps in between.
 */
#include "hook_remover.h"

#include "core/message_catalog.h"
#include "hotclaw.h"
#include "platform/win16.h"

#include <chrono>
#include <thread>

namespace {

// These numbers also choose the text within the "UNHOOK" messages, so they must agree with the
// catalogue.
constexpr int kRemoved = 1;
constexpr int kNonePresent = 2;
constexpr int kStillThere = 3;

}  // namespace

int removeHook(MessageCatalog& messages) {
    int shown = kNonePresent;
    if (HWND tool = FindWindow(hotclaw::kHookToolClass, nullptr)) {
        SendMessage(tool, hotclaw::kHookReleaseMessage, 0, 0);
        // Only a tool that has really gone has taken the hook with it.
        shown = kStillThere;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < until) {
            if (!FindWindow(hotclaw::kHookToolClass, nullptr)) {
                shown = kRemoved;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    }
    messages.show(HWND(), "UNHOOK", shown);
    return shown;
}
