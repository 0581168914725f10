// The dialog manager as a user meets it: a modal form typed into, tabbed
// through, answered with Enter, Escape, mnemonics and clicks.
#include "modal_script.h"
#include "screen_measures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using platform::TestDriver;
using namespace platform::resources;

namespace {

// The three colours must stay consecutive, because CheckRadioButton and the loop in formProc treat
// kRed to kBlue as a range.
constexpr int kName = 101, kCheck = 102, kRed = 103, kGreen = 104, kBlue = 105, kApply = 106;

// The order of the items is the tab order, and the label stands right before the edit field so
// that its mnemonic leads there. WS_GROUP on Red opens the radio group and WS_GROUP on OK closes
// it, which keeps the arrow keys among the three colours.
constexpr DialogItemTemplate kFormItems[] = {
    LText("&Name:", 100, 5, 6, 30, 10),
    EditText(kName, 40, 5, 100, 12, ES_AUTOHSCROLL),
    CheckBox("&Check", kCheck, 5, 20, 60, 12),
    RadioButton("&Red", kRed, 5, 35, 40, 12, WS_GROUP | WS_TABSTOP),
    RadioButton("&Green", kGreen, 50, 35, 40, 12),
    RadioButton("B&lue", kBlue, 95, 35, 40, 12),
    DefPushButton("OK", IDOK, 5, 55, 50, 14, WS_GROUP),
    PushButton("Cancel", IDCANCEL, 60, 55, 50, 14),
    PushButton("&Apply", kApply, 115, 55, 50, 14),
};
// Position and size are in dialog units, not pixels: 170 by 75 here, scaled by the font named
// beside them.
constexpr DialogTemplate kForm{
    "DLGFORM", DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 10, 10, 170, 75, "Form", "MS Sans Serif", 8,
    kFormItems};
constexpr const DialogTemplate* kDialogs[] = {&kForm};
constexpr ResourceSet kResources{kDialogs};

// Carries data both ways between a test and formProc. The dialog keeps just a pointer to it, so
// the object must outlive the dialog.
struct Form {
    std::string name;
    bool checked = false;
    int colour = 0;
    int applied = 0;
    // Zero stands for no colour of its own, so black cannot be asked for through this field.
    COLORREF background = 0;
    bool hideOnApply = false;
    // Made in WM_INITDIALOG when a background is wanted and deleted in WM_DESTROY.
    HBRUSH brush;
};

BOOL CALLBACK formProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    // The pointer lives in the dialog's own DWL_USER slot and is null until WM_INITDIALOG has
    // stored it, which is why WM_DESTROY tests it before use.
    auto* form = reinterpret_cast<Form*>(GetWindowLong(dialog, DWL_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLong(dialog, DWL_USER, lParam);
        form = reinterpret_cast<Form*>(lParam);
        if (form->background) form->brush = CreateSolidBrush(form->background);
        SetDlgItemText(dialog, kName, form->name.c_str());
        CheckRadioButton(dialog, kRed, kBlue, kRed);
        // TRUE lets the dialog manager place the focus itself, on the first tab stop, the name
        // field.
        return TRUE;
    case WM_CTLCOLOR:
        // The high word of lParam tells what is about to be painted. Only the dialog's own surface
        // gets the brush; the controls fall through to FALSE and keep their default colours.
        if (form->brush && HIWORD(static_cast<DWORD>(lParam)) == CTLCOLOR_DLG) return form->brush.value;
        return FALSE;
    case WM_USER:
        // The program's own use of WM_USER: bring the dialog up and say so.
        BringWindowToTop(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (wParam) {
        // The form is filled only here, before the dialog ends and while its controls still exist.
        // Cancelling leaves the fields as they were.
        case IDOK: {
            char text[64];
            GetDlgItemText(dialog, kName, text, sizeof text);
            form->name = text;
            form->checked = IsDlgButtonChecked(dialog, kCheck) == 1;
            for (int id = kRed; id <= kBlue; ++id)
                if (IsDlgButtonChecked(dialog, id)) form->colour = id;
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        // Apply counts its presses and keeps the dialog open, so a test can press it and carry on
        // with further steps.
        case kApply:
            ++form->applied;
            if (form->hideOnApply) ShowWindow(dialog, SW_HIDE);
            return TRUE;
        default: return FALSE;
        }
    case WM_DESTROY:
        if (form && form->brush) DeleteObject(form->brush);
        return FALSE;
    default: return FALSE;
    }
}

class DialogTest : public ::testing::Test {
protected:
    DialogTest() {
        addResourceSet(kResources);
        WNDCLASS wc;
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = "ownerwin";
        wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
        RegisterClass(&wc);
        owner = CreateWindow("ownerwin", "Owner", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 600, 400, HWND(), HMENU(),
                             HINSTANCE(), nullptr);
        // The owner gets a child that holds the focus, so opening a dialog has to take the focus
        // away from a window inside the owner.
        ownerChild = CreateWindow("ownerwin", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, owner, HMENU(7),
                                  HINSTANCE(), nullptr);
        SetFocus(ownerChild);
        // Lets the messages from building these windows run out, so that they do not mix with the
        // first step of a script.
        driver.runUntilIdle();
    }
    // DialogBoxParam returns only when the dialog has ended, so the script must exist beforehand
    // and its steps run from inside the modal loop. The check of finished() catches a dialog that
    // closed early, which would otherwise skip the remaining expectations unnoticed.
    int run(Form& form, std::vector<ModalScript::Step> steps) {
        ModalScript script(driver, std::move(steps));
        // The template is called "DLGFORM": finding it as "dlgform" shows that names are looked up
        // without regard to case.
        int r = DialogBoxParam(HINSTANCE(), "dlgform", owner, formProc, reinterpret_cast<LPARAM>(&form));
        EXPECT_TRUE(script.finished());
        return r;
    }
    // Being a member, the driver is ready before the constructor body makes its first window.
    TestDriver driver;
    HWND owner;
    HWND ownerChild;
};

int focusId() { return GetDlgCtrlID(GetFocus()); }

TEST_F(DialogTest, TypedNameIsReadBackOnEnterAndTheFocusReturnsToTheOwner) {
    Form form;
    form.name = "old";
    bool ownerDisabled = false;
    int r = run(form, {[&](HWND d) {
                           // Has to be looked at from inside a step: by the time run returns, the
                           // owner is enabled again.
                           ownerDisabled = !IsWindowEnabled(owner);
                           EXPECT_EQ(GetFocus(), GetDlgItem(d, kName));
                           // The field's text is selected, so typing replaces it.
                           EXPECT_EQ(SendDlgItemMessage(d, kName, EM_GETSEL, 0, 0), MAKELONG(0, 3));
                           driver.typeText("Ada");
                       },
                       [&](HWND) { driver.pressKey(VK_RETURN); }});
    EXPECT_EQ(r, IDOK);
    EXPECT_TRUE(ownerDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(form.name, "Ada");
    EXPECT_EQ(form.colour, kRed);
    EXPECT_EQ(GetActiveWindow(), owner);
    // "#32770" is the system's class for dialogs; finding none with this title shows that the
    // window is really gone.
    EXPECT_EQ(FindWindow("#32770", "Form"), HWND());
}

TEST_F(DialogTest, EscapeAndTheCloseCommandCancel) {
    // Pass 0 presses Escape, pass 1 posts the Close command of the system menu. Both must arrive
    // as IDCANCEL.
    for (int way = 0; way < 2; ++way) {
        Form form;
        int r = run(form, {[&](HWND d) {
            driver.typeText("x");
            if (way == 0) driver.pressKey(VK_ESCAPE);
            else PostMessage(d, WM_SYSCOMMAND, SC_CLOSE, 0);
        }});
        EXPECT_EQ(r, IDCANCEL) << way;
        // The typed "x" is dropped, since the name is read back only on OK.
        EXPECT_EQ(form.name, "") << way;
    }
}

TEST_F(DialogTest, TabOrderTable) {
    Form form;
    std::vector<int> seen;
    std::vector<ModalScript::Step> steps;
    // Each step notes the focus and then presses the key, so a key's effect shows up in the next
    // step. Six Tabs go once round and back to the name; three Shift+Tabs then go backwards
    // through Apply and Cancel to OK, which the last step records.
    for (int i = 0; i < 6; ++i)
        steps.push_back([&](HWND) {
            seen.push_back(focusId());
            driver.pressKey(VK_TAB);
        });
    for (int i = 0; i < 3; ++i)
        steps.push_back([&](HWND) {
            seen.push_back(focusId());
            driver.pressKey(VK_TAB, TestDriver::Shift);
        });
    steps.push_back([&](HWND) { seen.push_back(focusId()); });
    run(form, steps);
    // Only the checked radio button of its group is a tab stop.
    std::vector<int> expected = {kName, kCheck, kRed, IDOK, IDCANCEL, kApply, kName, kApply, IDCANCEL, IDOK};
    EXPECT_EQ(seen, expected);
}

TEST_F(DialogTest, ArrowsMoveInsideTheRadioGroupAndCheckAsTheyGo) {
    Form form;
    // From Red two steps right reach Blue, a third wraps to Red, and one to the left wraps back to
    // Blue, the colour that Enter reports.
    int r = run(form, {[&](HWND d) { SetFocus(GetDlgItem(d, kRed)); },
                       [&](HWND) { driver.pressKey(VK_RIGHT); },
                       [&](HWND) { driver.pressKey(VK_RIGHT); },
                       [&](HWND d) {
                           EXPECT_EQ(focusId(), kBlue);
                           EXPECT_EQ(IsDlgButtonChecked(d, kRed), 0u);
                           EXPECT_EQ(IsDlgButtonChecked(d, kGreen), 0u);
                           driver.pressKey(VK_RIGHT);  // wraps inside the group
                       },
                       [&](HWND) {
                           EXPECT_EQ(focusId(), kRed);
                           driver.pressKey(VK_LEFT);
                       },
                       [&](HWND) { driver.pressKey(VK_RETURN); }});
    EXPECT_EQ(r, IDOK);
    EXPECT_EQ(form.colour, kBlue);
}

TEST_F(DialogTest, MnemonicsWithAltEverywhereAndPlainWhereTheFocusTakesNoText) {
    Form form;
    int r = run(form, {[&](HWND) { driver.pressKey('C', TestDriver::Alt); },    // check box from the edit field
                       [&](HWND) { driver.pressKey('G', TestDriver::Alt); },    // radio Green
                       [&](HWND) {
                           EXPECT_EQ(focusId(), kGreen);
                           driver.pressKey('A');  // plain letter on a button: Apply
                       },
                       [&](HWND) {
                           EXPECT_EQ(form.applied, 1);
                           driver.pressKey('N');  // the label gives its letter to the edit field
                       },
                       [&](HWND) {
                           EXPECT_EQ(focusId(), kName);
                           // Both letters are mnemonics too, of Blue and Check. Taken as such they
                           // would change the colour and clear the box, which the final checks
                           // would show.
                           driver.typeText("lc");  // in the edit field letters are text
                       },
                       [&](HWND) { driver.pressKey(VK_RETURN); }});
    EXPECT_EQ(r, IDOK);
    EXPECT_TRUE(form.checked);
    EXPECT_EQ(form.colour, kGreen);
    EXPECT_EQ(form.name, "lc");
    EXPECT_EQ(form.applied, 1);
}

TEST_F(DialogTest, EnterGivesTheFocusedPushButtonAndTheDefaultMovesWithTheFocus) {
    Form form;
    int r = run(form, {[&](HWND d) {
                           SetFocus(GetDlgItem(d, kApply));
                           // A button reports being the default through this bit of its dialog
                           // code. Focus on Apply has to set it there and clear it on OK, so that
                           // just one button answers Enter.
                           EXPECT_EQ(SendDlgItemMessage(d, kApply, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON,
                                     DLGC_DEFPUSHBUTTON);
                           EXPECT_EQ(SendDlgItemMessage(d, IDOK, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON, 0);
                           driver.pressKey(VK_RETURN);
                       },
                       [&](HWND d) {
                           EXPECT_EQ(form.applied, 1);
                           // The edit field is no push button, so the default goes back to OK and
                           // the same key now closes the dialog.
                           SetFocus(GetDlgItem(d, kName));
                           EXPECT_EQ(SendDlgItemMessage(d, IDOK, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON,
                                     DLGC_DEFPUSHBUTTON);
                           driver.pressKey(VK_RETURN);
                       }});
    EXPECT_EQ(r, IDOK);
}

TEST_F(DialogTest, AProgramAnsweringWmUserDoesNotStopEnterFromGivingOk) {
    Form form;
    int r = run(form, {[&](HWND d) {
                           // WM_USER is also DM_GETDEFID; the program answers it for itself.
                           EXPECT_EQ(DM_GETDEFID, WM_USER);
                           // The procedure returns TRUE, so the dialog manager's own answer is
                           // never given and the result is 0, which names no default button. Enter
                           // must then fall back to IDOK.
                           EXPECT_EQ(SendMessage(d, DM_GETDEFID, 0, 0), 0);
                           driver.pressKey(VK_RETURN);
                       }});
    EXPECT_EQ(r, IDOK);
}

TEST_F(DialogTest, ClickingButtonsAndBoxes) {
    Form form;
    auto centre = [](HWND h) {
        RECT r;
        GetWindowRect(h, &r);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    };
    // Aims 5 pixels inside the left edge, where a check box or radio button draws its mark, and
    // not at the middle of a control that may be wider than its text.
    auto left = [](HWND h) {
        RECT r;
        GetWindowRect(h, &r);
        return POINT{r.left + 5, (r.top + r.bottom) / 2};
    };
    int r = run(form, {[&](HWND d) { driver.click(left(GetDlgItem(d, kCheck))); },
                       [&](HWND d) { driver.click(left(GetDlgItem(d, kBlue))); },
                       [&](HWND d) { driver.click(centre(GetDlgItem(d, IDOK))); }});
    EXPECT_EQ(r, IDOK);
    EXPECT_TRUE(form.checked);
    EXPECT_EQ(form.colour, kBlue);
}

TEST_F(DialogTest, AHiddenModalDialogKeepsItsLoopAndItsOwnerDisabled) {
    Form form;
    // Apply hides the window without EndDialog. Visibility must not decide whether the modal loop
    // goes on: the second step can run only if it does.
    form.hideOnApply = true;
    bool hiddenAndOwnerOff = false;
    int r = run(form, {[&](HWND) { driver.pressKey('A', TestDriver::Alt); },
                       [&](HWND d) {
                           hiddenAndOwnerOff = !IsWindowVisible(d) && !IsWindowEnabled(owner);
                           // Posted directly, because a hidden dialog cannot be clicked.
                           PostMessage(d, WM_COMMAND, IDOK, 0);
                       }});
    EXPECT_EQ(r, IDOK);
    EXPECT_TRUE(hiddenAndOwnerOff);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, TheDialogPaintsWithTheBrushItsProcedureGives) {
    Form form;
    form.background = RGB(0, 255, 255);
    COLORREF seen = 0;
    run(form, {[&](HWND d) {
        RECT client;
        GetClientRect(d, &client);
        // Three pixels in from the lower right corner is bare surface: the items end at 165 of 170
        // units across and 69 of 75 down.
        POINT p{client.right - 3, client.bottom - 3};
        ClientToScreen(d, &p);
        seen = driver.screenPixel(p.x, p.y);
    }});
    EXPECT_EQ(seen, RGB(0, 255, 255));
}

TEST_F(DialogTest, DialogUnitsComeFromTheDialogFont) {
    Form form;
    run(form, {[&](HWND d) {
        // Four units across and eight down make one base unit each way, so the mapped rectangle
        // holds the base width and height themselves. With a base of 6 by 13, for example, the
        // client area would be 170 * 6 / 4 = 255 wide and 75 * 13 / 8 = 121 high.
        RECT r{0, 0, 4, 8};
        MapDialogRect(d, &r);
        EXPECT_GT(r.right, 3);
        EXPECT_GT(r.bottom, 7);
        RECT client;
        GetClientRect(d, &client);
        EXPECT_EQ(client.right, 170 * r.right / 4);
        EXPECT_EQ(client.bottom, 75 * r.bottom / 8);
        RECT edit;
        GetWindowRect(GetDlgItem(d, kName), &edit);
        EXPECT_EQ(edit.right - edit.left, 100 * r.right / 4);
    }});
}

TEST_F(DialogTest, KeysTypedAheadAreServedAndADialogNobodyCanAnswerIsCancelled) {
    Form form;
    // The keys wait in the queue before there is a dialog; the carriage return at the end acts as
    // Enter. The first dialog uses them all up, so the second one finds nothing.
    driver.typeText("Zed\r");
    EXPECT_EQ(DialogBoxParam(HINSTANCE(), "DLGFORM", owner, formProc, reinterpret_cast<LPARAM>(&form)), IDOK);
    EXPECT_EQ(form.name, "Zed");
    // Headless with nothing left to come: the cautious answer, not a wait for ever.
    EXPECT_EQ(DialogBoxParam(HINSTANCE(), "DLGFORM", owner, formProc, reinterpret_cast<LPARAM>(&form)), IDCANCEL);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, ANameUnknownToTheResourcesGivesMinusOne) {
    // -1 differs from every button id. The owner must not stay disabled after this, as no dialog
    // exists whose end would enable it.
    EXPECT_EQ(DialogBoxParam(HINSTANCE(), "NOSUCH", owner, formProc, 0), -1);
    EXPECT_TRUE(IsWindowEnabled(owner));
}

TEST_F(DialogTest, ModelessDialogServedThroughIsDialogMessage) {
    Form form;
    HWND d = CreateDialogParam(HINSTANCE(), "DLGFORM", owner, formProc, reinterpret_cast<LPARAM>(&form));
    ASSERT_TRUE(d);
    ShowWindow(d, SW_SHOW);
    // IsDialogMessage sees each message first, and what it has handled must not be dispatched as
    // well, or a key would act twice.
    auto pump = [&] {
        MSG msg;
        int n = 0;
        while (PeekMessage(&msg, HWND(), 0, 0, PM_REMOVE)) {
            ++n;
            if (!IsDialogMessage(d, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
        return n;
    };
    pump();
    // A modeless dialog leaves its owner usable, unlike the modal ones above.
    EXPECT_TRUE(IsWindowEnabled(owner));
    SetFocus(GetDlgItem(d, kName));
    driver.typeText("Bob\t");
    pump();
    EXPECT_EQ(focusId(), kCheck);
    // A message for a window outside the dialog is not the dialog's.
    MSG foreign{};
    foreign.hwnd = owner;
    foreign.message = WM_KEYDOWN;
    foreign.wParam = VK_TAB;
    EXPECT_FALSE(IsDialogMessage(d, &foreign));
    char text[16];
    GetDlgItemText(d, kName, text, sizeof text);
    EXPECT_STREQ(text, "Bob");
    // There is no modal loop to end, so the window is destroyed directly, while the form it points
    // to still exists.
    DestroyWindow(d);
}

TEST_F(DialogTest, DialogItemIntegers) {
    Form form;
    HWND d = CreateDialogParam(HINSTANCE(), "DLGFORM", owner, formProc, reinterpret_cast<LPARAM>(&form));
    ASSERT_TRUE(d);
    struct Case {
        const char* text;
        BOOL isSigned;
        BOOL ok;
        int value;
    };
    // The limits are those of 16 bits: up to 65535 unsigned, and from -32768 to 32767 signed.
    // Leading blanks are skipped, but trailing letters or an empty field make the whole conversion
    // fail.
    const Case cases[] = {
        {"42", FALSE, TRUE, 42},       {"  7", FALSE, TRUE, 7},        {"-5", TRUE, TRUE, -5},
        {"-5", FALSE, FALSE, 0},       {"65535", FALSE, TRUE, 65535},  {"65536", FALSE, FALSE, 0},
        {"32768", TRUE, FALSE, 0},     {"-32768", TRUE, TRUE, -32768}, {"12a", FALSE, FALSE, 0},
        {"", FALSE, FALSE, 0},
    };
    for (const Case& c : cases) {
        SetDlgItemText(d, kName, c.text);
        // Starts as neither TRUE nor FALSE, so a call that left it alone would be noticed.
        BOOL ok = -1;
        UINT v = GetDlgItemInt(d, kName, &ok, c.isSigned);
        EXPECT_EQ(ok, c.ok) << c.text;
        if (c.ok) {
            // A signed result comes back in an unsigned type. The low 16 bits of -5 read 65531,
            // and the cast to a 16-bit integer makes them -5 again.
            EXPECT_EQ(c.isSigned ? static_cast<int>(static_cast<std::int16_t>(v)) : static_cast<int>(v), c.value)
                << c.text;
        }
    }
    // The last argument decides how the bits are written: as signed they give "-12", while 65000
    // below is written as unsigned and gets no minus sign.
    SetDlgItemInt(d, kName, static_cast<UINT>(-12), TRUE);
    char text[16];
    GetDlgItemText(d, kName, text, sizeof text);
    EXPECT_STREQ(text, "-12");
    SetDlgItemInt(d, kName, 65000, FALSE);
    GetDlgItemText(d, kName, text, sizeof text);
    EXPECT_STREQ(text, "65000");
    DestroyWindow(d);
}

}  // namespace

// The same form on the same screen at twice the desktop's dpi: twice the size
// within a pixel (through the font its dialog units come from, whose text
// lies on the 96-dpi grid enlarged), and a click where a button is drawn
// presses it.
TEST(DialogScale, AtTwiceTheDpiAFormIsTwiceAsLargeAndClicksLandOnItsButtons) {
    // Holds plain values only, so they can still be compared after the driver and dialog they came
    // from are gone.
    struct Measured {
        RECT dialog{};
        RECT apply{};  // relative to the dialog's corner
        int caption = 0;
        SIZE label{};  // the extent of Apply's label in the dialog's font
        int fontHeight = 0;
    };
    auto measure = [](double scale, bool click) {
        Measured m;
        // Each measurement has its own driver on a screen of the same 1600 by 1200 pixels, so the
        // scale is the only thing that changes between the two.
        TestDriver driver(SIZE{1600, 1200}, scale);
        addResourceSet(kResources);
        Form form;
        HWND dialog = CreateDialogIndirectParam(HINSTANCE(), &kForm, HWND(), formProc, reinterpret_cast<LPARAM>(&form));
        EXPECT_TRUE(dialog);
        if (!dialog) return m;
        ShowWindow(dialog, SW_SHOW);
        driver.runUntilIdle();
        GetWindowRect(dialog, &m.dialog);
        HWND apply = GetDlgItem(dialog, kApply);
        GetWindowRect(apply, &m.apply);
        // Taken relative to the dialog's corner, so that the place where the dialog opens does not
        // enter the comparison.
        OffsetRect(&m.apply, -m.dialog.left, -m.dialog.top);
        m.caption = GetSystemMetrics(SM_CYCAPTION);
        HDC dc = GetDC(apply);
        // A new device context does not have the button's font, so it is selected before
        // measuring. The old one is put back before the context is released.
        HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessage(apply, WM_GETFONT, 0, 0)));
        GetTextExtentPoint(dc, "Apply", 5, &m.label);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        m.fontHeight = tm.tmHeight;
        SelectObject(dc, old);
        ReleaseDC(apply, dc);
        if (click) {
            // Near the lower right corner of Apply as drawn, outside where it would be at scale 1.
            driver.click(POINT{m.dialog.left + m.apply.right - 3, m.dialog.top + m.apply.bottom - 3});
            // The click has to be worked off before the count is read and before the dialog is
            // destroyed.
            driver.runUntilIdle();
            EXPECT_EQ(form.applied, 1);
        }
        DestroyWindow(dialog);
        return m;
    };
    const Measured one = measure(1.0, false);
    const Measured two = measure(2.0, true);
    // Caption and text must double exactly; the two rectangles go through helpers instead, since
    // rounding of dialog units may shift an edge by a pixel.
    EXPECT_EQ(two.caption, 2 * one.caption);
    EXPECT_EQ(two.fontHeight, 2 * one.fontHeight);
    EXPECT_EQ(two.label.cx, 2 * one.label.cx);
    EXPECT_EQ(two.label.cy, 2 * one.label.cy);
    expectTwiceTheSize(one.dialog, two.dialog, "the dialog");
    expectTwiceAsLarge(one.apply, two.apply, "Apply");
}

// A window of another part of the program still holding the mouse when a
// dialog opens (it took the capture on a press and went away hidden, or
// answers WM_CANCELMODE itself): the dialog's buttons still take clicks.
LRESULT capturingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // DefWindowProc would release the capture on this message, so answering it here makes the
    // window keep hold of the mouse.
    if (message == WM_CANCELMODE) return 0;  // answered, without giving the capture up
    return DefWindowProc(hwnd, message, wParam, lParam);
}

TEST_F(DialogTest, ADialogTakesClicksWhateverHeldTheMouseBeforeIt) {
    WNDCLASS wc{};
    wc.lpfnWndProc = capturingProc;
    wc.lpszClassName = "capturing";
    RegisterClass(&wc);
    enum class Then { Hidden, Visible };
    for (Then then : {Then::Hidden, Then::Visible}) {
        // Lies below the owner, which ends at 400, so the window itself does not cover the dialog:
        // only its capture could keep clicks away.
        HWND other = CreateWindow("capturing", "other", WS_POPUP | WS_VISIBLE, 100, 420, 200, 100, HWND(), HMENU(),
                                  HINSTANCE(), nullptr);
        SetCapture(other);
        if (then == Then::Hidden) ShowWindow(other, SW_HIDE);
        Form form;
        auto centre = [](HWND h) {
            RECT r;
            GetWindowRect(h, &r);
            return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        };
        int r = run(form, {[&](HWND d) { driver.click(centre(GetDlgItem(d, IDOK))); }});
        EXPECT_EQ(r, IDOK) << (then == Then::Hidden ? "hidden" : "visible") << " holder";
        // The old holder must not get the mouse back when the dialog has closed.
        EXPECT_NE(GetCapture(), other);
        DestroyWindow(other);
    }
}
