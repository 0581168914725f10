// The main window "quilldex": a narrow window along the right of the screen
// whose client is the lookup box, a combo box of every key of the database.
// Its list holds no rows (CBS_NODATA): each row it draws is read from the
// database as it is drawn, so the window opens as fast on a million keys as
// on ten. Typing moves the list to the first key that begins with the text,
// else to the closest fuzzy match, which on a large database is looked for a
// slice at a time between the keystrokes; Enter opens what was typed.
//
// The object belongs to its window (AppWindow) and goes with it.
#pragma once

#include "entry_mode.h"
#include "key_list.h"

#include "ui/app_window.h"

#include <memory>
#include <string>
#include <string_view>

class QuilldexApp;
class WindowSubclass;

class LookupWindow : public AppWindow {
public:
    static constexpr const char* kClassName = "quilldex";

    // Makes the window (not yet shown); null when it cannot be made.
    static LookupWindow* create(QuilldexApp& app);
    // The object of the main window (or of the lookup box's edit field's
    // grandparent), or null.
    static LookupWindow* fromWindow(HWND window);

    QuilldexApp& app() const { return app_; }
    HWND combo() const { return combo_; }
    HWND edit() const { return edit_; }
    HWND list() const { return list_; }
    const KeyList& keys() const { return keys_; }
    // The row the list stands on, -1 for none (kept here: the list's own
    // messages address rows with a 16-bit number).
    long selectedRow() const { return selectedRow_; }

    // The list shows the app's database as it is now; the selection goes.
    void fill();
    void selectRow(long row);
    // Selects the row and puts its text in the lookup box, all of it
    // selected, as a combo box's own selection does.
    void showRow(long row);
    // The text typed and Enter.
    void lookUp();
    // Opens the list's row as a double click does.
    void openRow(long row, EntryMode mode = EntryMode::Build);
    // Type-ahead: the list follows the text being typed.
    void followTypedText();
    // Puts the word in the lookup box, all of it selected, and follows it.
    void prefill(const std::string& word);
    // A fuzzy match is still going on between the messages.
    bool fuzzyRunning() const { return !fuzzy_.done; }
    // How long a slice of a fuzzy match may keep the next message waiting,
    // and the rows it looks at between looks at the clock.
    static constexpr int kFuzzySliceMicroseconds = 2000;
    // The window's timer the fuzzy match goes on by, set only while it runs.
    static constexpr UINT kFuzzyTimer = 2;
    static constexpr std::size_t kFuzzyRowsPerLook = 2048;
    // The list reads rows where they stand, so disorder that no search passes
    // is looked for apart: a slice of rows at once, the rest on this timer.
    static constexpr UINT kOrderTimer = 3;
    static constexpr std::int32_t kOrderRowsPerSlice = 65536;

    void paint(HDC dc) override;

protected:
    LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    explicit LookupWindow(QuilldexApp& app);
    void createLookupBox();
    LRESULT editMessage(UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK editProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT itemText(ITEMTEXTSTRUCT& request) const;
    LRESULT findItem(const FINDITEMSTRUCT& request) const;
    void comboNotification(WORD code);
    void continueFuzzy();
    void stopFuzzy();
    void checkOrder();
    void stopOrderCheck();
    // The row the letters of the text match best, from the match under way
    // or the last one made when they are the same letters.
    long fuzzyAnswer(std::string_view text, KeyList::FuzzyScan running);
    void openEntryWindow(std::string recordText, EntryMode mode);
    void activated(WPARAM state, HWND other);
    void raise();
    void reload();
    std::string typedText() const;

    QuilldexApp& app_;
    KeyList keys_;
    long selectedRow_ = -1;
    std::string lastOpenedKey_;
    HWND combo_{};
    HWND edit_{};
    HWND list_{};
    std::unique_ptr<WindowSubclass> editSubclass_;
    KeyList::FuzzyScan fuzzy_;
    KeyList::FuzzyScan answered_;  // the last match made to its end
    bool fuzzyTimer_ = false;      // the fuzzy match's timer is set
    std::int32_t orderChecked_ = 0;  // rows known in order from the first
    bool orderTimer_ = false;
};
