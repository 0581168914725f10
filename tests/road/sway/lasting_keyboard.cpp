// A keyboard that lasts for the whole test on a headless sway, whose seat has
// no keyboard of its own: a program binds a seat's keyboard only once it has
// one, so the first keys of each new keyboard would be lost. It types what
// each line of its standard input asks, and says "ok" or "failed" on
// standard output after each:
//   text TEXT        the characters of TEXT (Latin-1 bytes; no line end)
//   key NAME         a press and release of one key: F1..F12, Return, Tab, Escape
#include "platform/backends/wayland/virtual_keyboard.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <string>

using platform::wayland::KeyStroke;
using platform::wayland::VirtualKeyboard;

int main() {
    std::string why;
    auto keyboard = VirtualKeyboard::open(why);
    if (!keyboard) {
        std::fprintf(stderr, "lasting_keyboard: %s\n", why.c_str());
        return 1;
    }
    const std::map<std::string, std::uint32_t> keys = {
        {"Return", 0xff0d}, {"Tab", 0xff09}, {"Escape", 0xff1b}, {"F9", 0xffc6}, {"F12", 0xffc9}};
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::vector<KeyStroke> strokes;
        if (line.rfind("text ", 0) == 0) {
            // Latin-1 characters are their own keysyms.
            for (unsigned char c : line.substr(5)) strokes.push_back(KeyStroke{c, 0});
        } else if (line.rfind("key ", 0) == 0 && keys.count(line.substr(4))) {
            strokes.push_back(KeyStroke{keys.at(line.substr(4)), 0});
        }
        const bool done = !strokes.empty() && keyboard->type(strokes);
        std::cout << (done ? "ok" : "failed") << std::endl;
    }
    return 0;
}
