// The function window: one description across the screen's width, with the
// call line, the explain window under its current slot, and the buttons.
// Build mode sends the call into the editor; edit mode edits and stores the
// description; recolour mode shows a sample whose parts take the colours
// the colour window offers.
#pragma once

#include "database_deletion.h"
#include "entry_window.h"
#include "explain_owner.h"

#include "core/call_line.h"
#include "core/function_description.h"
#include "platform/win16.h"
#include "call_line/text_line_owner.h"
#include "ui/app_window.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

struct SaveResult;
class ExplainWindow;
class HelpIntegration;
class PushButtonBar;
class QuilldexApp;
class TextLineWindow;

// The record text an entry's window was opened with, empty for another window.
std::string functionWindowRecord(HWND window);

class FunctionWindow : public AppWindow, public TextLineOwner, public ExplainOwner {
public:
    static constexpr const char* kClassName = "dadwin";
    enum Button { Ok, Cancel, Detail, Help, Include, Cast, Prefix, MoveMe, Edit, Test, Delete, kButtonCount };

    FunctionWindow(QuilldexApp& app, std::string recordText, CallLine::Mode mode, bool atLastTop);
    ~FunctionWindow() override;

    // Registers "dadwin", "explainwin" and "textlinewin" when not yet done.
    static void registerClasses();
    static FunctionWindow* fromHandle(HWND window);
    // The window's height, and the lower of its two tops (the recolour
    // sample's, and Move Me's second place): ScaleY(200) and ScaleY(280),
    // unless the desktop's text needs a taller window.
    static int windowHeight();
    static int lowerTop();

    void paint(HDC dc) override;
    void showExplanation(const char* text) override;

    // TextLineOwner
    HWND ownerWindow() const override { return window(); }
    FunctionDescription& lineDescription() override { return description_; }
    CallLine::Mode lineMode() const override { return mode_; }
    MessageCatalog& catalog() override;
    void lineOk() override;
    void lineCancel() override;
    bool lineAccelerator(char letter) override;
    void currentArgumentChanged() override { placeExplainWindow(); }
    void enableDialogBlockedButtons(bool enable) override;
    Config& config() override;
    void offeredColours(COLORREF& text, COLORREF& background) const override;
    void offerTip(int topic, HWND over) override;
    void setModelessDialog(HWND dialog) override;

    // ExplainOwner (with ownerWindow, lineMode, config, catalog and offeredColours above)
    ArgumentEntry* explainedArgument() override { return description_.argument(currentSlot()); }
    void explainedArgumentChanged() override;
    void focusLine() override;

    CallLine::Mode mode() const { return mode_; }
    int currentSlot() const;
    void placeExplainWindow();
    void paintBuildNote(HDC dc, int y);
    void invalidateExplainBand();
    void invalidateReturnBand();

    // A button's action, as a click runs it; Enter and the mnemonics run
    // only enabled buttons that are shown.
    void run(Button button);
    bool buttonUsable(Button button) const;
    PushButtonBar* button(Button b) const { return buttons_[static_cast<std::size_t>(b)]; }
    TextLineWindow* line() const { return line_; }
    ExplainWindow* explainWindow() const { return explain_; }
    const std::string& record() const { return record_; }
    const char* modeTitle() const;
    int arrowX() const { return arrowX_; }
    const std::optional<std::string>& explanation() const { return explanation_; }
    RECT functionBox() const { return functionBox_; }
    RECT includesBox() const { return includesBox_; }
    RECT returnTypeBox() const { return returnTypeBox_; }
    RECT returnDescriptionBox() const { return returnDescriptionBox_; }
    RECT versionBox() const { return versionBox_; }
    // Where the line saying why a call may not build was drawn; its left is 32767 when it was not.
    RECT buildNoteBox() const { return buildNoteBox_; }

protected:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    struct ButtonSlot {
        FunctionWindow* owner;
        Button button;
    };

    void makeButtons();
    void layOutButtons();
    void click(int x, int y);
    void editBox(int x, int y);
    void recolourAt(int x, int y);
    void activityCompleted();
    bool save();
    // Says why a save or a deletion left the database unchanged.
    void showUnchanged(const SaveResult& result, const std::string& key);
    void cancel();
    void deleteEntry();
    void switchToEdit();
    void editPrefix();
    void moveMe();
    void copyIncludes();
    void help(bool detail);
    // Every ending path closes through here; `notify` is posted to the main window (0: none).
    void close(UINT notify);
    int show(const char* module, int number);
    int show(const char* module, int number, const std::string& argument);
    void repaintBand(const RECT& box);

    QuilldexApp& app_;
    std::string record_;
    FunctionDescription description_;
    CallLine::Mode mode_;
    // The key the window was opened with (none for a new entry) and the
    // database file as it was then, so a save notices a file put in its place.
    std::optional<std::string> openedKey_;
    FileIdentity openedIdentity_;
    TextLineWindow* line_ = nullptr;
    ExplainWindow* explain_ = nullptr;
    std::array<PushButtonBar*, kButtonCount> buttons_{};
    std::array<ButtonSlot, kButtonCount> slots_{};
    std::unique_ptr<HelpIntegration> help_;
    RECT functionBox_{}, includesBox_{}, returnTypeBox_{}, returnDescriptionBox_{}, versionBox_{}, explainBand_{};
    RECT buildNoteBox_{};
    RECT titleBox_{};
    int titleHeight_ = 0;
    int arrowX_ = 0;
    int explanationLeft_ = 0;
    int explanationRight_ = 0;
    std::optional<std::string> explanation_;
    bool closing_ = false;
};
