// The installer's backdrop: a pop-up over the whole screen, tiled with the
// "setupbmp" picture, the product name in large letters with a shadow, the
// status in a sunken box, and the progress clock while files are copied.
#pragma once

#include "installer_window.h"
#include "ui/progress_clock.h"

#include <memory>
#include <string>

class SetupMainWindow : public InstallerWindow {
public:
    SetupMainWindow();
    ~SetupMainWindow() override;

    // Makes the window over the whole screen, shown maximised.
    bool open();
    const std::string& status() const { return status_; }
    // Changes the status text and repaints at once.
    void setStatus(const std::string& status);

    // The clock exists from startClock to stopClock.
    ProgressClock* startClock(DWORD total);
    DWORD stopClock();
    ProgressClock* clock() const { return clock_.get(); }

protected:
    void onPaint(HDC dc) override;

private:
    void tileBackdrop(HDC dc);
    void paintTitle(HDC dc);
    void paintStatus(HDC dc);

    std::string title_ = "Quillery";
    std::string status_;
    std::unique_ptr<ProgressClock> clock_;
    HBITMAP tile_;
};
