// The hook library's state that every program using it shares: the hot key,
// the window that had the focus when the hot key started the main program,
// and the queue of key events to play. It lives in a file of the user's
// runtime folder ($XDG_RUNTIME_DIR/quillery, mode 0700), mapped by each
// process, one file per display.
//
// Another process's bytes are never trusted: the file must be a plain file
// of this user with mode 0600 and the exact size, reached without following
// a link, and carry the magic and layout version before it is used; only
// the process that creates it fills it in. A robust process-shared mutex
// guards the fields, so a process that dies holding it cannot block the
// others. Window handles are kept as the display's ids (X window ids), which
// mean the same in every process.
#pragma once

#include <pthread.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace hotclaw {

inline constexpr int kQueueSlots = 40;

struct SharedLayout {
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t size;
    std::uint32_t reserved;
    pthread_mutex_t mutex;
    // The virtual key and modifiers (1 Alt, 2 Ctrl, 4 Shift) the hook holds; 0 before it has read them.
    std::uint32_t hotKey;
    std::uint32_t modifiers;
    // The display's id of the window that had the focus at the last start by hot key; 0 when cleared.
    std::uint32_t focusWindow;
    // Key events (low word the message, bits 16-23 the virtual key, 24-30 the
    // scan code, bit 31 extended); the ring is empty when both indices meet.
    std::uint32_t queue[kQueueSlots];
    std::uint32_t writeIndex;
    std::uint32_t readIndex;
    std::uint32_t current;
    // The process playing the queue, 0 when none; stale once it has gone.
    std::int32_t playerPid;
    // The keys the playing run has pressed and not yet released, by virtual key.
    std::uint32_t pressed[8];
};

inline constexpr std::uint32_t kSharedMagic = 0x4B484C51;  // "QLHK"
inline constexpr std::uint32_t kSharedVersion = 1;

class SharedState {
public:
    SharedState() = default;
    ~SharedState();
    SharedState(const SharedState&) = delete;
    SharedState& operator=(const SharedState&) = delete;

    // The runtime folder for our files, made (0700) when missing; empty, with
    // the reason, when it cannot be made or is not this user's alone.
    static std::string runtimeFolder(std::string& why);
    // The state file's name for a display ("" for the headless one).
    static std::string fileNameFor(const std::string& display);

    // Opens (or creates and fills in) the file at path. False, with the
    // reason, when it exists but is not what it must be; a file of ours with
    // another size or layout that no process has open is made afresh.
    bool open(const std::string& path, std::string& why);
    bool isOpen() const { return layout_ != nullptr; }
    void close();
    const std::string& path() const { return path_; }

    // Holds the mutex for its life. When the last holder died, the fields it
    // may have left half-changed are made sound before anything reads them.
    // A file cut short or grown since it was mapped is made afresh first.
    class Lock {
    public:
        explicit Lock(SharedState& state);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        SharedLayout& operator*() const { return *layout_; }
        SharedLayout* operator->() const { return layout_; }

    private:
        SharedLayout* layout_;
    };

private:
    enum class Outcome { Opened, Refused, Retry };
    Outcome openExisting(std::string& why);
    // Checked before every access: the file still has its size.
    void keepSound();
    bool create(std::string& why);

    std::string path_;
    int fd_ = -1;
    SharedLayout* layout_ = nullptr;
    SharedLayout own_{};  // this process's alone, when no file can be had
};

// Makes the queue fields sound: indices in range (else the queue is emptied).
// Gives false when it had to change something.
bool repairQueue(SharedLayout& layout);

}  // namespace hotclaw
