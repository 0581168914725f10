// A window for the call line that is wide enough for any line: the tool
// only wants the text, so nothing ever scrolls or is too wide.
#pragma once

#include "core/call_line_host.h"

class WideHost : public CallLineHost {
public:
    Fit fitTest(const CallLine&) override { return Fit::Fits; }
    int scrollStart() const override { return 0; }
    void setScrollStart(int) override {}
    void focusLine() override {}
    void closeChoiceList() override {}
    HWND messageOwner() const override { return HWND{}; }
    bool editFailTest(std::string&) override { return false; }
};
