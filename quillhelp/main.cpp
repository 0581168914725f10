// quillhelp: the help viewer. Started with a request in its arguments (none:
// its own help); while it runs, further requests reach it through WinHelp.
// A second viewer hands its request to the first and ends, unless it was
// asked to show a document (--text FILE).
#include "help_viewer.h"

#include "core/message_catalog.h"
#include "core/program_options.h"
#include "ui/screen_metrics.h"

#include "platform/help/help.h"
#include "platform/help/help_request.h"
#include "platform/help/help_request_drop.h"
#include "platform/kernel/directories.h"
#include "platform/user/display_info.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    int answered = 0;
    if (answerStandardOption(argc, argv,
                             {"quillhelp", "Shows Quillery's help files and the manual pages they point to.",
                              "usage: quillhelp [--file FILE] [--context NUMBER | --key WORD | --partial-key WORD]\n"
                              "Without arguments it shows how to use help.\n"},
                             answered))
        return answered;
    MessageCatalog messages;
    messages.setTitle("Quillery Help");
    messages.becomeProgramCatalog();
    MeasureScreen();
    // A viewer nobody sees could never be closed, and whoever waits for it
    // (the installer does) would wait for ever.
    if (!platform::displayIsSeen()) {
        std::fprintf(stderr, "quillhelp: there is no display to show help on%s%s\n", *platform::displayNote() ? ": " : "",
                     platform::displayNote());
        messages.release();
        return 1;
    }

    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    platform::HelpRequest request;
    std::string why;
    const bool understood = platform::HelpRequest::fromArguments(arguments, request, why);
    if (!understood) request = platform::HelpRequest{platform::HelpRequest::Kind::HelpOnHelp, {}, 0, {}};

    // A document is shown by a viewer of its own: whoever started it waits
    // for it to end and may remove the file then, so a running viewer
    // reading it later could find it gone.
    HWND running = request.kind == platform::HelpRequest::Kind::Text
                       ? HWND()
                       : FindWindow(platform::kHelpViewerClass, nullptr);
    if (running) {
        if (!understood) {
            // The running viewer stays as it is; the word goes to whoever started this one.
            messages.show(HWND(), "HELP", 31);
            messages.release();
            return 2;
        }
        platform::HelpRequestDrop drop;
        std::uint32_t number = 0;
        if (drop.put(request, number, why) &&
            PostMessage(running, platform::kHelpRequestMessage, 0, static_cast<LPARAM>(number))) {
            messages.release();
            return 0;
        }
    }

    HelpViewer viewer(messages, platform::programDirectory() + "/quillhelp.hlp", true);
    if (!viewer.create()) {
        messages.release();
        return 1;
    }
    messages.setMainWindow(viewer.window());
    viewer.handle(request);
    if (!understood) viewer.showMessage(31);
    MSG msg;
    while (GetMessage(&msg, HWND(), 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    messages.release();
    return static_cast<int>(msg.wParam);
}
