// A keyboard that lasts for the whole test on a headless sway, whose seat has
// no keyboard of its own: a program binds a seat's keyboard only once it has
// one, so the first keys of each new keyboard would be lost. It types what
// each line of its standard input asks, and says "ok" or "failed" on
// standard output after each:
//   text TEXT        the characters of TEXT (Latin-1 bytes; no line end)
//   key NAME         a press and release of one key: F9, F12, Return, Tab, Escape,
//                    Up, Down, Left, Right, or a letter; "Alt+" and "Shift+" before it hold those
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
        {"Return", 0xff0d}, {"Tab", 0xff09}, {"Escape", 0xff1b}, {"F9", 0xffc6}, {"F12", 0xffc9},
        {"Left", 0xff51},   {"Up", 0xff52},  {"Right", 0xff53},  {"Down", 0xff54}};
    std::cout << "ready" << std::endl;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::vector<KeyStroke> strokes;
        if (line.rfind("text ", 0) == 0) {
            // Latin-1 characters are their own keysyms.
            for (unsigned char c : line.substr(5)) strokes.push_back(KeyStroke{c, 0});
        } else if (line.rfind("key ", 0) == 0) {
            std::string name = line.substr(4);
            unsigned modifiers = 0;
            for (auto [prefix, bit] : {std::pair{"Alt+", unsigned(KeyStroke::Alt)}, {"Shift+", unsigned(KeyStroke::Shift)}})
                if (name.rfind(prefix, 0) == 0) {
                    modifiers |= bit;
                    name = name.substr(std::string(prefix).size());
                }
            if (keys.count(name)) strokes.push_back(KeyStroke{keys.at(name), modifiers});
            else if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z')
                strokes.push_back(KeyStroke{static_cast<unsigned char>(name[0]), modifiers});
        }
        const bool done = !strokes.empty() && keyboard->type(strokes);
        std::cout << (done ? "ok" : "failed") << std::endl;
    }
    return 0;
}
