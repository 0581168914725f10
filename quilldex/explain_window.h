// The explain window: a small child of the function window under the call
// line's current slot, showing that argument's type on the left and its
// description on the right. In edit mode a click edits the part clicked;
// in recolour mode it gives the part the colours offered.
#pragma once

#include "explain_owner.h"

#include "ui/app_window.h"

#include <string>

class ExplainWindow : public AppWindow {
public:
    static constexpr const char* kClassName = "explainwin";

    // Made hidden; the function window places and shows it.
    explicit ExplainWindow(ExplainOwner& owner);

    void paint(HDC dc) override;
    // The texts shown; the size follows them (taken at the next moveTo).
    void setTexts(HDC dc, const std::string& type, const std::string& description);
    const std::string& type() const { return type_; }
    const std::string& description() const { return description_; }
    int divider() const { return divider_; }

protected:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void click(int x);

    ExplainOwner& owner_;
    std::string type_;
    std::string description_;
    bool hasType_ = false;
    int divider_ = 0;
};
