// The clipboard of a wlroots desktop through zwlr_data_control_v1: text we
// set is offered to every program without a window of ours having the focus
// (X programs get it through Xwayland), each request for it counted; text
// others set, and the primary selection, are read the same way. When the
// program ends while its text is still the clipboard's, a forked keeper
// serves it until another program takes the clipboard, as on X.
#pragma once

#include "../backend.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct wl_display;
struct wl_registry;
struct wl_seat;
struct zwlr_data_control_manager_v1;
struct zwlr_data_control_device_v1;
struct zwlr_data_control_source_v1;
struct zwlr_data_control_offer_v1;

namespace platform::wayland {

class WaylandClipboard : public BackendClipboard {
public:
    // Null, with the reason, when the desktop offers no data control.
    static std::unique_ptr<WaylandClipboard> open(std::string& why);
    ~WaylandClipboard() override;
    WaylandClipboard(const WaylandClipboard&) = delete;
    WaylandClipboard& operator=(const WaylandClipboard&) = delete;

    void setText(const std::string& text) override;
    bool text(std::string& out) override;
    bool textRequests(unsigned long& count) override {
        count = served_;
        return true;
    }
    bool selectedText(std::string& out, int timeoutMs, std::size_t maxBytes) override;

    // The connection, to wait on; dispatch() when it is readable answers requests.
    int fd() const;
    void dispatch();

private:
    WaylandClipboard() = default;
    bool read(zwlr_data_control_offer_v1* offer, std::string& out, int timeoutMs, std::size_t maxBytes);
    void dropSource();
    void handOverToKeeper();

    static void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                       std::uint32_t version);
    static void globalRemove(void*, wl_registry*, std::uint32_t) {}
    static void dataOffer(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer);
    static void selection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer);
    static void primarySelection(void* data, zwlr_data_control_device_v1*, zwlr_data_control_offer_v1* offer);
    static void finished(void* data, zwlr_data_control_device_v1*);
    static void offered(void* data, zwlr_data_control_offer_v1* offer, const char* mimeType);
    static void send(void* data, zwlr_data_control_source_v1*, const char* mimeType, int fd);
    static void cancelled(void* data, zwlr_data_control_source_v1*);

    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    wl_seat* seat_ = nullptr;
    zwlr_data_control_manager_v1* manager_ = nullptr;
    std::uint32_t managerVersion_ = 1;
    zwlr_data_control_device_v1* device_ = nullptr;
    zwlr_data_control_source_v1* source_ = nullptr;  // ours while it is the clipboard
    std::string text_;                                 // what the source gives: UTF-8, LF line ends
    unsigned long served_ = 0;
    std::map<zwlr_data_control_offer_v1*, std::vector<std::string>> offers_;  // each offer's types
    zwlr_data_control_offer_v1* selection_ = nullptr;
    zwlr_data_control_offer_v1* primary_ = nullptr;
};

}  // namespace platform::wayland
