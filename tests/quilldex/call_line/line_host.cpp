#include "line_host.h"

LineHost::LineHost(const std::string& record, CallLine::Mode mode, MessageCatalog& catalog, Config& config,
                   RECT where)
    : description(record), mode_(mode), catalog_(catalog), config_(config) {
    createWindow(kClassName, "Host", WS_POPUP | WS_VISIBLE, where.left, where.top, where.right - where.left,
                 where.bottom - where.top, HWND());
    line = new TextLineWindow(*this, RECT{0, 30, where.right - where.left, where.bottom - where.top});
}

void LineHost::paint(HDC dc) {
    RECT r;
    GetClientRect(window(), &r);
    FillRect(dc, &r, HBRUSH(GetStockObject(LTGRAY_BRUSH)));
}

void LineHost::lineOk() {
    if (mode_ != CallLine::Mode::Edit) {
        if (std::optional<std::string> call = line->finalText()) sent.push_back(*call);
        return;
    }
    if (!line->nameIsValid()) return;
    line->writeNames(description);
    sent.push_back(description.serialise());
}

bool LineHost::lineAccelerator(char letter) {
    if (std::string("CDEHILMPT").find(letter) == std::string::npos) return false;
    accelerators += letter;
    return true;
}
