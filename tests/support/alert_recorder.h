// Records every message box and beep, answering boxes from a script, so a
// test can see what the user would have seen.
#pragma once

#include "platform/context.h"
#include "platform/user/message_box.h"

#include <deque>
#include <string>
#include <vector>

struct ShownBox {
    std::string text;
    std::string caption;
    UINT type = 0;
    HWND owner;
};

class AlertRecorder {
public:
    AlertRecorder() {
        platform::resetContext();
        platform::setMessageBoxHandler([this](HWND owner, const char* text, const char* caption, UINT type) {
            boxes.push_back({text, caption, type, owner});
            if (answers.empty()) return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
            const int answer = answers.front();
            answers.pop_front();
            return answer;
        });
        platform::setBeepHandler([this](UINT type) { beeps.push_back(type); });
    }
    ~AlertRecorder() { platform::resetContext(); }
    AlertRecorder(const AlertRecorder&) = delete;
    AlertRecorder& operator=(const AlertRecorder&) = delete;

    std::vector<ShownBox> boxes;
    std::vector<UINT> beeps;
    std::deque<int> answers;
};
