// The macro editor rows of the options window: CMacroCmdGump (one action: its action field and
// its argument list or text field) and CMacroListGump (the scrolling list of rows that keeps one
// empty row at its end and removes a row set to "(NONE)"); the entries of their drop-down lists;
// and MacroFieldHooks, the narrow seam to the text input controls and choice lists.
#pragma once

#include "gump/core/gump.h"

#include <functional>
#include <string>
#include <vector>

class CButtonGump;

constexpr int kMacroRowHeight = 26;
constexpr int kMacroListRows = 10;
constexpr int kMacroNoneId = 99;

// One entry of a drop-down list.
struct MacroChoice {
    int id = 0;
    std::string label;
};

// A field as the text input controls make it: CInputControlGump(art)(x, y, parent, art, art, kind,
// maximum, font, hue, editable, centred, width) with its margins.
struct MacroFieldSpec {
    enum Kind { List, Text } kind = List;
    int x = 0, y = 0;
    int32_t art = 0;
    int maximum = 16;
    int font = 1;
    int hue = 902;
    bool editable = false;
    bool centred = true;
    int leftMargin = 0;
    // The field clips its text to the margins on both sides: 2 rows above and below leave the
    // 22-row fields room for a letter's descender ("Say", "Delay").
    int topMargin = 2;
};

// What the rows use of the text input controls and the choice lists. Until those controls are
// plugged in, each empty entry falls back to CMacroFieldGump, a field that keeps its number and
// text and shows its art.
struct MacroFieldHooks {
    std::function<CGump*(const MacroFieldSpec& spec, CGump* row)> create;  // the row adds the field as its child
    std::function<int(const CGump* field)> number;
    std::function<void(CGump* field, int number)> setNumber;
    std::function<std::string(const CGump* field)> text;
    std::function<void(CGump* field, const std::string& text)> setText;
    // The drop-down list (a CListBoxControlGump) at a screen point; its choice is written into the
    // field, which then tells the row OnChildChanged. Empty: no list opens.
    std::function<void(CGump* field, int screenX, int screenY, int32_t art, int rowsShown,
                       const std::vector<MacroChoice>& entries)>
        openChoiceList;
};
MacroFieldHooks& macroFieldHooks();

// The fallback field: its number, text and art.
class CMacroFieldGump : public CGump {
public:
    explicit CMacroFieldGump(const MacroFieldSpec& spec);
    ~CMacroFieldGump() override;
    void OnLButtonDown(int x, int y) override;
    bool IsInputControlGump() const override { return true; }
    MacroFieldSpec spec;
    int number = 0;
    std::string text;
};

// The number and text of a field, through the hooks.
int MacroFieldNumber(const CGump* field);
std::string MacroFieldText(const CGump* field);
void SetMacroField(CGump* field, int number, const std::string& text);

// The entries of the action field's list (every action but Command, then "(NONE)"), and of the
// argument list of an action (empty for actions without one).
std::vector<MacroChoice> MacroActionChoices();
std::vector<MacroChoice> MacroArgumentChoices(int action);
// The argument list's art and rows shown; the action's default argument (id and label).
int MacroArgumentRowsShown(int action);
MacroChoice MacroArgumentDefault(int action);
// The label an argument is shown with (a UseSkill row shows the first usable skill at or after it).
std::string MacroArgumentLabel(int action, int argument);

class CMacroCmdGump : public CGump {
public:
    static constexpr const char* kDebugName = "macro cmd gump";
    static constexpr int32_t kActionArt = 2445;
    static constexpr int32_t kArgumentArt = 2446;
    static constexpr int32_t kActionListArt = 2480;
    static constexpr int32_t kArgumentListArt = 2485;

    CMacroCmdGump(int x, int y, int width, int height, int action, int argument, const char* text, int = 0, int = 0);
    ~CMacroCmdGump() override;

    void RebuildArgument();
    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnChildChanged(CGump* field) override;
    void OnChildListRequest(CGump* field) override;
    bool IsMacroCmdGump() const override { return true; }

    // The row stands for a step: it has an action, or it keeps an unknown action's line.
    bool holdsStep() const;

    int32_t pressed = 0;
    CGump* actionField = nullptr;
    CGump* argumentField = nullptr;
    CGump* textField = nullptr;
    // A row made for an unknown action (action 0 with a text) keeps the macro line as it was read,
    // so that the macro rebuilt from the rows writes it back in its slot; choosing an action for
    // the row drops it.
    std::string keptLine;
};

class CMacroListGump : public CGump {
public:
    static constexpr const char* kDebugName = "macro list gump";
    static constexpr int kFirstRowY = 14;

    CMacroListGump(int x, int y, int width, int height, int32_t art, int rowLimit);
    ~CMacroListGump() override;

    void AddCommand(int action, int argument, const char* text, int ignored, int firstY);
    void RemoveCommand(CMacroCmdGump* row);
    static void ScrollUpButton(CGump* list);
    static void ScrollDownButton(CGump* list);

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnChildChanged(CGump* row) override;

    // The rows, top to bottom.
    std::vector<CMacroCmdGump*> rows() const;

    CButtonGump* upButton = nullptr;
    CButtonGump* downButton = nullptr;
    int32_t longPress = 0;
    int32_t mouseDown = 0;
    uint32_t firstClickTime = 0;
    int32_t clickState = 0;
    int32_t rowLimit = kMacroListRows;
    bool dragging = false;

private:
    void showRow(CGump* row) const;
    void scroll(bool up);
};
