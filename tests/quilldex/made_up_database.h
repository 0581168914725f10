// A database of n made-up keys for tests and benches: three made-up words
// and the number, a tenth of them class members, each record a key and one
// argument; the seed chooses the words.
#pragma once

#include "core/index_builder.h"

#include <random>
#include <string>

inline bool makeMadeUpDatabase(const std::string& path, int keys, unsigned seed = 11) {
    IndexBuilder builder;
    if (!builder.create(path)) return false;
    std::mt19937 random(seed);
    const char* parts[] = {"Create", "Window", "Get", "Set", "Text", "Draw", "Menu", "Item", "Rect", "Brush",
                           "Pen", "Font", "Dialog", "Box", "Message", "Send", "Post", "Key", "State", "Focus"};
    for (int i = 0; i < keys; ++i) {
        std::string key;
        if (i % 10 == 3) key = "C" + std::string(parts[random() % 20]) + "::";
        for (int p = 0; p < 3; ++p) key += parts[random() % 20];
        key += std::to_string(i);
        builder.add(key, "[@Key]" + key + "\n[@Arg]int@@\n");
    }
    return builder.finish();
}
