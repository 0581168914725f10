// A small stand-in for the function window: a pop-up holding one text line
// window over a description, recording what the line asks of its owner.
#pragma once

#include "text_line_window.h"

#include "core/function_description.h"
#include "core/config.h"
#include "core/message_catalog.h"
#include "ui/app_window.h"

#include <string>
#include <vector>

class LineHost : public AppWindow, public TextLineOwner {
public:
    static constexpr const char* kClassName = "linehost";

    LineHost(const std::string& record, CallLine::Mode mode, MessageCatalog& catalog, Config& config, RECT where);

    void paint(HDC dc) override;

    // TextLineOwner
    HWND ownerWindow() const override { return window(); }
    FunctionDescription& lineDescription() override { return description; }
    CallLine::Mode lineMode() const override { return mode_; }
    MessageCatalog& catalog() override { return catalog_; }
    void lineOk() override;
    void lineCancel() override { ++cancels; }
    bool lineAccelerator(char letter) override;
    void currentArgumentChanged() override { ++argumentNotices; }
    void enableDialogBlockedButtons(bool enable) override { buttonsEnabled.push_back(enable); }
    Config& config() override { return config_; }
    void offeredColours(COLORREF& text, COLORREF& background) const override {
        text = offeredText;
        background = offeredBackground;
    }
    void offerTip(int topic, HWND over) override { tips.push_back({topic, over}); }
    void setModelessDialog(HWND dialog) override { modelessDialog = dialog; }

    FunctionDescription description;
    TextLineWindow* line = nullptr;
    // What OK gave: the call in build mode, the stored record in edit mode.
    std::vector<std::string> sent;
    int cancels = 0;
    int argumentNotices = 0;
    std::string accelerators;
    std::vector<bool> buttonsEnabled;
    COLORREF offeredText = RGB(128, 0, 0);
    COLORREF offeredBackground = RGB(192, 255, 192);
    struct Tip {
        int topic;
        HWND over;
    };
    std::vector<Tip> tips;
    HWND modelessDialog;

private:
    CallLine::Mode mode_;
    MessageCatalog& catalog_;
    Config& config_;
};
