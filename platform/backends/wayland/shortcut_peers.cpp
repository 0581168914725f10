#include "shortcut_peers.h"

namespace platform::wayland {

void ShortcutPeers::attach(Finder finder, Receiver receiver, UserTimeTaker taker) {
    auto pressed = pressed_;
    inner_.attach(std::move(finder),
                  [pressed, receiver](std::uint32_t window, UINT message, WPARAM w, LPARAM l, bool sent) -> LRESULT {
                      if (message == kDesktopShortcutMessage) {
                          if (pressed) pressed();
                          return 1;
                      }
                      return receiver ? receiver(window, message, w, l, sent) : 0;
                  },
                  std::move(taker));
}

}  // namespace platform::wayland
