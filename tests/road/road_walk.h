// The road of one call as a user walks it, on a private X server with a
// window manager: an installed system, the resident hook, a real editor,
// the hot key, the lookup list, the function window, OK, and what the
// editor received. The end-to-end test and the run command's walk without
// a display both drive it; every step says what it waited for when it fails.
#pragma once

#include "x_server.h"

#include "platform/gdi/surface.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace quilltest {

// One call to build: the hot key, the function's name, what is typed into
// its first slot, and how far down the second slot's offered values (sorted:
// SW_HIDE, SW_MAXIMIZE, SW_MINIMIZE, SW_NORMAL, SW_RESTORE, SW_SHOW, ...) the
// value picked lies.
struct RoadCall {
    std::string hotKey = "F12";
    std::string name = "ShowWindow";
    std::string firstSlot = "hMain";
    // Keys (as xdotool names them) pressed after the first slot's text: a
    // character behind AltGr, say.
    std::vector<std::string> firstSlotKeys;
    int valueDowns = 5;
};

// A top-level window of ours on the screen, as the X server places it.
struct OnScreen {
    std::string id;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

struct RoadStep {
    std::string what;
    std::string screenshot;  // empty when none was taken
    bool done = false;
};

// Lets go every mount under the folder (a desktop portal's documents), so
// that it can be removed.
void releaseMounts(const std::string& folder);

class RoadWalk {
public:
    // `programs` holds the installed system (hook, quilldex, unhook, the
    // libraries, quilldex.ini); `scratch` is this walk's own folder, for the
    // editor's file, logs and the per-user folders.
    RoadWalk(XServer& server, std::string programs, std::string scratch);
    ~RoadWalk();
    RoadWalk(const RoadWalk&) = delete;
    RoadWalk& operator=(const RoadWalk&) = delete;

    // Sets the per-user folders of this process (and so of everything it
    // starts) to the scratch folder, and the X11 backend, until the walk ends.
    void useScratchEnvironment();

    // Writes one key of the installed quilldex.ini (section [main] unless named).
    bool setSetting(const std::string& key, const std::string& value, const std::string& section = "main");

    // An xterm whose shell writes, raw and unechoed, every byte it is typed
    // into a file; its window title is `title`. False with why().
    bool startXterm(const std::string& title);
    // A GTK editor (mousepad) on a new file; its window's title begins with
    // the file's name.
    bool startMousepad(const std::string& fileName);
    // Brings the editor's window to the front with the keyboard.
    bool focusEditor();
    // The hot key pressed in the editor opens the list of one main program, whose process is given.
    bool openListByHotKey(const RoadCall& call, pid_t& mainProgram);

    bool startHook();
    // Runs unhook, closes the box it shows with Enter and waits for the hook
    // to end; `said` gets what unhook wrote.
    bool runUnhook(std::string& said);

    // Waits until a visible window whose name matches the regular expression
    // exists; its id in `id`.
    bool waitWindow(const std::string& nameRegex, int timeoutMs, std::string* id = nullptr);
    // Whether a window of one of our programs with exactly this name is
    // shown; the function window's name is empty (its caption is its own).
    static constexpr const char* kFunctionWindow = "";
    bool ourWindowShown(const std::string& program, const std::string& name);
    // Every shown window of one of our programs with exactly this name, where
    // it lies on the screen.
    std::vector<OnScreen> ourWindows(const std::string& program, const std::string& name);
    bool waitOurWindow(const std::string& program, const std::string& name, bool shown, int timeoutMs);
    // Clicks at (x, y) of that window (twice for a double click).
    bool clickInOurWindow(const std::string& program, const std::string& name, int x, int y, int clicks = 1);
    // Clicks at a place of the screen.
    bool clickAt(int x, int y);
    // Waits until no visible window matches.
    bool waitNoWindow(const std::string& nameRegex, int timeoutMs);
    // The name of the window that has the keyboard.
    std::string activeWindowName();

    // Keys as xdotool names them ("F12", "alt+Down", "Return"), and text.
    bool key(const std::string& keys);
    bool type(const std::string& text);

    // The whole screen as a PNG.
    bool screenshot(const std::string& path);
    // The pixels of a part of the screen (0x00RRGGBB).
    bool grab(const OnScreen& part, platform::gdi::Surface& out);

    // What the xterm received so far, after the bytes have stopped coming for
    // `quietMs` (or `timeoutMs` has passed).
    std::string received(int quietMs = 600, int timeoutMs = 5000);
    // Saves mousepad's file (Ctrl+S) and gives its contents.
    std::string savedByMousepad();

    // The text of the CLIPBOARD selection, or "(empty)" when nobody offers one.
    std::string clipboard();
    bool setClipboard(const std::string& text);

    // Our processes: those running a program from the installed folder.
    std::vector<pid_t> ourProcesses(const std::string& name = "") const;
    // Waits until the process has ended (a zombie counts as ended).
    bool waitProcessGone(pid_t pid, int timeoutMs);
    // Waits until no process runs the program; false when one still does.
    bool waitProgramGone(const std::string& name, int timeoutMs);
    // The keys the server holds down, by keysym name; empty when none.
    std::string keysDown();

    // The whole road of one call from the editor, a screenshot after each
    // step when `shotsDir` is given: the hot key in the editor, the lookup
    // list, the name and Enter, the first slot typed, the second slot's
    // offered values, one picked, OK, the main program gone.
    bool walkCall(const RoadCall& call, const std::string& shotsDir = "");
    // The same road with the mouse alone once the hot key has been pressed,
    // on a database whose first entry is ShowWindow, aimed as a user aims: at
    // places found from where the X server has our windows and from what
    // they show. A double click on the list's first entry, a click into the
    // first slot (its highlight), a click on the next drop-down button to its
    // right, one on the value `call.valueDowns` rows down in the list that
    // opens, one on the button again to close the list, one on OK. `scale`
    // is the desktop's (2 at Xft.dpi 192): offsets inside a window from its
    // top left or bottom right corner are that many times those of a
    // 96-dpi desktop.
    bool walkCallByMouse(const RoadCall& call, const std::string& shotsDir = "", int scale = 1);
    const std::vector<RoadStep>& steps() const { return steps_; }

    const std::string& why() const { return why_; }
    const std::string& editorFile() const { return editorFile_; }
    std::string hookLog() const;

private:
    pid_t spawnLogged(const std::vector<std::string>& argv, const std::string& log);
    bool xdotool(const std::vector<std::string>& args, std::string* out = nullptr, int timeoutMs = 10000);
    bool fail(const std::string& why);
    bool step(const std::string& what, bool done);

    XServer& server_;
    std::string programs_;
    std::string scratch_;
    std::string editorFile_;
    std::string editorWindow_;
    std::string editorTitle_;
    std::string editorPattern_;
    pid_t editor_ = -1;
    pid_t hook_ = -1;
    std::vector<pid_t> started_;
    std::string why_;
    std::string shots_;
    std::vector<RoadStep> steps_;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;
};

}  // namespace quilltest
