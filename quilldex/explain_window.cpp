/*
 * Draws two texts side by side in their own colours and turns a click on either into an edit or a
 * colour change. The size is worked out when the texts are set, but the dividing line between the
 * parts is worked out when they are painted, and clicks are judged by that line. An accepted edit
 * goes straight into the owner's argument, and the owner is then told, so that it sets the texts
 * and places the window again.
 */
#include "explain_window.h"

#include "description_edits.h"

#include "core/config.h"
#include "core/message_catalog.h"
#include "core/string_helpers.h"
#include "ui/edit_text_dialog.h"
#include "ui/bevels.h"
#include "ui/screen_metrics.h"

#include <cctype>

namespace {

int widthOf(HDC dc, const std::string& text) {
    if (text.empty()) return 0;
    SIZE size{};
    GetTextExtentPoint(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

}  // namespace

ExplainWindow::ExplainWindow(ExplainOwner& owner) : owner_(owner) {
    createWindow(kClassName, "", WS_CHILD, 0, 0, ScaleY(10), ScaleY(10), owner.ownerWindow());
}

void ExplainWindow::setTexts(HDC dc, const std::string& type, const std::string& description) {
    type_ = type;
    description_ = description;
    hasType_ = true;
    // The three character widths are the gaps paint leaves. With a character width of 8, a type of
    // 40 and a description of 100, the window is 164 wide: the divider falls at 52, the
    // description runs from 56 to 156, and 8 remain.
    right_ = static_cast<std::int16_t>(left_ + 3 * CharWidth() + widthOf(dc, type_) + widthOf(dc, description_));
    bottom_ = static_cast<std::int16_t>(top_ + CharHeight() + CharHeight() / 2);
}

void ExplainWindow::paint(HDC dc) {
    if (!hasType_) return;
    RECT r;
    GetClientRect(window_, &r);
    Config& config = owner_.config();
    divider_ = widthOf(dc, type_) + CharWidth() / 2 + CharWidth();
    RECT typePart{r.left, r.top, divider_, r.bottom};
    RECT descriptionPart{divider_, r.top, r.right, r.bottom};
    HBRUSH typeBrush = CreateSolidBrush(config.colour(12));
    HBRUSH descriptionBrush = CreateSolidBrush(config.colour(14));
    FillRect(dc, &typePart, typeBrush);
    FillRect(dc, &descriptionPart, descriptionBrush);
    DeleteObject(typeBrush);
    DeleteObject(descriptionBrush);
    DrawBevel(dc, r.left, r.top, r.right, r.bottom, true, false);
    DrawEtchedLine(dc, divider_, ScalePixels(1), divider_, r.bottom - r.top - ScalePixels(1));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, config.colour(11));
    TextOut(dc, CharWidth(), CharHeight() / 4, type_.c_str(), static_cast<int>(type_.size()));
    if (!description_.empty()) {
        SetTextColor(dc, config.colour(13));
        TextOut(dc, divider_ + CharWidth() / 2, CharHeight() / 4, description_.c_str(),
                static_cast<int>(description_.size()));
    }
}

LRESULT ExplainWindow::handle(UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN) {
        // The handle is copied because a click can run a dialog, and the window may have been
        // closed by the time it returns.
        const HWND self = window_;
        click(static_cast<short>(LOWORD(static_cast<DWORD>(lParam))));
        if (IsWindow(self)) PaintAppWindow(self, WM_LBUTTONDOWN);
        return 0;
    }
    return AppWindow::handle(message, wParam, lParam);
}

void ExplainWindow::click(int x) {
    const bool typePart = x < divider_;
    if (owner_.lineMode() == CallLine::Mode::Recolour) {
        COLORREF text, background;
        owner_.offeredColours(text, background);
        Config& config = owner_.config();
        // The colours are numbered from 1 but stored from 0: for the type, 11 writes elements 10
        // and 11, its text and its background.
        const int first = typePart ? 11 : 13;
        config.colours[static_cast<std::size_t>(first - 1)] = text;
        config.colours[static_cast<std::size_t>(first)] = background;
        return;
    }
    if (owner_.lineMode() != CallLine::Mode::Edit) return;
    ArgumentEntry* argument = owner_.explainedArgument();
    if (!argument) return;
    HeapString edited = EditTextDialog(owner_.ownerWindow(), typePart ? "DLGARGTYPE" : "DLGARGDESC",
                                       typePart ? argument->type().c_str() : argument->description().c_str(),
                                       kLightGray);
    if (!edited) return;
    owner_.focusLine();
    std::string text = edited.get();
    // Only a type loses its outer spaces; a description is stored as typed and may be empty.
    if (typePart) TrimSpaces(text);
    if (refuseFieldText(text, typePart) != FieldRefusal::None) {
        owner_.catalog().show(owner_.ownerWindow(), "EXPWIN", 2);
        return;
    }
    if (typePart) {
        if (text.empty() || !(std::isalpha(static_cast<unsigned char>(text[0])) || text[0] == '_')) {
            // Over the function window: the main window is hidden while it is open.
            owner_.catalog().show(owner_.ownerWindow(), "EXPWIN", 1);
            return;
        }
        argument->setType(text);
    } else {
        argument->setDescription(text);
    }
    owner_.explainedArgumentChanged();
}
