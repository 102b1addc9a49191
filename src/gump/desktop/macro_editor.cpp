// The macro editor rows (see macro_editor.h).
#include "gump/desktop/macro_editor.h"

#include "base/report.h"
#include "gfx/gump_art.h"
#include "gfx/skill_names.h"
#include "gump/controls/button_gump.h"
#include "gump/core/frame_table.h"
#include "gump/core/gump_manager.h"
#include "gump/core/gump_watch.h"
#include "gump/core/mouse.h"
#include "gump/desktop/macros.h"

#include <algorithm>
#include <cstring>

namespace {

// The argument of a Walk action indexes this table and also kDirectionNames in macros.cpp, so both
// have to keep the same order.
const char* const kDirectionLabels[8] = {"NW (top)",    "N (topright)",   "NE (right)", "E (bottomright)",
                                         "SE (bottom)", "S (bottomleft)", "SW (left)",  "W (topleft)"};

constexpr int kClickSlop = 4;

// MacroActionHasText leaves Command out, so it is added here: a row made with that action still
// gets a text field, although the action list does not offer it.
bool isTextAction(int action) { return MacroActionHasText(action) || action == macro::Command; }

// Keep this in step with MacroArgumentChoices: an action named here but without entries there
// would get a list field whose list does not open, because OnChildListRequest returns when there
// are no entries.
bool hasListArgument(int action)
{
    switch (action) {
    case macro::Walk:
    case macro::Open:
    case macro::Close:
    case macro::Minimize:
    case macro::Maximize:
    case macro::UseSkill:
    case macro::CastSpell:
    case macro::ArmDisarm: return true;
    default: return false;
    }
}

// The first usable skill at or after index (the next usable one for a skill without a use).
int usableSkillFrom(int index)
{
    // A negative index starts the search at 0. The result is -1 when no usable skill follows, so
    // callers have to test it before they index the names.
    const SkillNameTable& t = skillNames();
    for (int i = std::max(0, index); i < t.count; ++i)
        if ((t.flags[i] & kSkillUsable) && t.names[i][0]) return i;
    return -1;
}

// A frame table with one transparent picture of the gump's size.
void makeTransparentFrame(CGump* g, const char* tableTag, const char* pictureTag)
{
    g->pitch = g->width;
    MakeFrameTable(g, 1, tableTag);
    if (!g->frames) return;
    // The pixels are 16 bits wide and zero is the transparent value: a row of 270 by 26 clears 270
    // * 26 * 2 = 14040 bytes. If no picture could be made, the frame keeps a null one.
    GumpBitmap* p = NewFramePicture(g->width, g->height, pictureTag);
    if (p)
        std::memset(p->pixels(), 0,
                    static_cast<size_t>(g->width) * static_cast<size_t>(g->height) * sizeof(uint16_t));
    g->frames[0].picture = p;
}

// The field becomes the row's child here, whether the hook or the fallback made it. A null from
// the hook is handed back, and the number and text functions below accept it.
CGump* makeField(const MacroFieldSpec& spec, CGump* row)
{
    CGump* f = macroFieldHooks().create ? macroFieldHooks().create(spec, row) : new CMacroFieldGump(spec);
    if (f) CGumpManager::AddGump(f, row);
    return f;
}

}  // namespace

MacroFieldHooks& macroFieldHooks()
{
    static MacroFieldHooks h;
    return h;
}

// ---- the fallback field -------------------------------------------------------------------------

CMacroFieldGump::CMacroFieldGump(const MacroFieldSpec& s) : spec(s)
{
    debugName = "macro field";
    x = s.x;
    y = s.y;
    int w = 0, h = 0;
    GumpArtGetSize(s.art, &w, &h);
    // Art without a size gives a field of 120 by 20. RebuildArgument places the second field from
    // this width, which then lands at x = 4 + 120 + 4 = 128.
    width = pitch = w > 0 ? w : 120;
    height = h > 0 ? h : 20;
    artId = w > 0 ? s.art : -1;
}

CMacroFieldGump::~CMacroFieldGump() = default;

void CMacroFieldGump::OnLButtonDown(int, int)
{
    // Only list fields pass the press on; the row then works out the entries for whichever of its
    // fields asked.
    if (spec.kind == MacroFieldSpec::List && parent) parent->OnChildListRequest(this);
}

// Without a number hook the field is cast unchecked to CMacroFieldGump, so the create, number and
// text hooks have to be installed together and before the first row is made. A null field reads as
// 0, the same as a row without an action.
int MacroFieldNumber(const CGump* field)
{
    if (!field) return 0;
    if (macroFieldHooks().number) return macroFieldHooks().number(field);
    return static_cast<const CMacroFieldGump*>(field)->number;
}

std::string MacroFieldText(const CGump* field)
{
    if (!field) return std::string();
    if (macroFieldHooks().text) return macroFieldHooks().text(field);
    return static_cast<const CMacroFieldGump*>(field)->text;
}

void SetMacroField(CGump* field, int number, const std::string& text)
{
    if (!field) return;
    MacroFieldHooks& h = macroFieldHooks();
    // The number goes in before the text because, of the hooks InstallMacroEditorFields sets, only
    // setText redraws the field.
    if (h.setNumber) h.setNumber(field, number);
    else static_cast<CMacroFieldGump*>(field)->number = number;
    std::string cut = text;
    // The limit equals the maximum RebuildArgument gives its text field. A row's keptLine does not
    // pass through here and keeps its full length.
    if (cut.size() > 80) cut.resize(80);
    if (h.setText) h.setText(field, cut);
    else static_cast<CMacroFieldGump*>(field)->text = cut;
}

// ---- the lists' entries -------------------------------------------------------------------------

std::vector<MacroChoice> MacroActionChoices()
{
    std::vector<MacroChoice> out;
    // Ids start at 1 because 0 means no action. The "(NONE)" entry uses kMacroNoneId, which lies
    // beyond the action kinds, so OnChildChanged can tell it from them.
    for (int k = 1; k <= kMacroActionKinds; ++k)
        if (k != macro::Command) out.push_back(MacroChoice{k, MacroActionName(k)});
    out.push_back(MacroChoice{kMacroNoneId, "(NONE)"});
    return out;
}

std::vector<MacroChoice> MacroArgumentChoices(int action)
{
    std::vector<MacroChoice> out;
    switch (action) {
    case macro::Walk:
        for (int d = 0; d < 8; ++d) out.push_back(MacroChoice{d, kDirectionLabels[d]});
        break;
    case macro::Open:
    case macro::Close:
    case macro::Minimize:
    case macro::Maximize:
        for (int w = 0; w < kMacroWindowCount; ++w) {
            // Skipping an entry does not renumber the rest: the id is the index in the window
            // table, so "Mail" keeps 9 when "Overview" is left out.
            if ((action == macro::Minimize || action == macro::Maximize) && w == macro::Overview) continue;
            out.push_back(MacroChoice{w, MacroWindowName(w)});
        }
        break;
    case macro::UseSkill: {
        const SkillNameTable& t = skillNames();
        for (int i = 0; i < t.sortedCount; ++i) {
            // The order table only sets where a skill appears in the list. The id is the skill's
            // own index k, so the stored argument does not depend on the sorting.
            int k = t.order[i];
            if (t.flags[k] & kSkillUsable) out.push_back(MacroChoice{k, t.names[k]});
        }
        break;
    }
    case macro::CastSpell:
        for (size_t i = 0; i < macroSpellNames().size(); ++i)
            out.push_back(MacroChoice{static_cast<int>(i), MacroSpellLabel(static_cast<int>(i))});
        break;
    case macro::ArmDisarm:
        // These ids are the argument values that parseAction and argumentText in macros.cpp use
        // for the hands.
        out.push_back(MacroChoice{1, "Left Hand"});
        out.push_back(MacroChoice{2, "Right Hand"});
        break;
    default: break;
    }
    return out;
}

int MacroArgumentRowsShown(int action)
{
    return action == macro::UseSkill || action == macro::CastSpell || action == macro::ArmDisarm ? 10 : 0;
}

MacroChoice MacroArgumentDefault(int action)
{
    switch (action) {
    case macro::Walk: return MacroChoice{0, kDirectionLabels[0]};
    case macro::Open:
    case macro::Close:
    case macro::Minimize:
    case macro::Maximize: return MacroChoice{0, MacroWindowName(0)};
    case macro::UseSkill: {
        int k = usableSkillFrom(0);
        // With no usable skill the default is id 0 with an empty label, so the field starts out
        // blank.
        return k >= 0 ? MacroChoice{k, skillNames().names[k]} : MacroChoice{};
    }
    case macro::CastSpell: return MacroChoice{0, MacroSpellLabel(0)};
    default: return MacroChoice{};
    }
}

std::string MacroArgumentLabel(int action, int argument)
{
    switch (action) {
    case macro::Walk: return argument >= 0 && argument < 8 ? kDirectionLabels[argument] : "";
    case macro::Open:
    case macro::Close:
    case macro::Minimize:
    // MacroWindowName gives null for an index out of range, and a std::string must not be built
    // from null.
    case macro::Maximize: return MacroWindowName(argument) ? MacroWindowName(argument) : "";
    case macro::UseSkill: {
        // Only the label moves on: if skill 3 has no use and skill 4 has one, the label names
        // skill 4 while the field's number stays 3.
        int k = usableSkillFrom(argument);
        return k >= 0 ? skillNames().names[k] : "";
    }
    case macro::CastSpell: return MacroSpellLabel(argument);
    case macro::ArmDisarm: return argument == 1 ? "Left Hand" : argument == 2 ? "Right Hand" : "";
    default: return std::string();
    }
}

// ---- CMacroCmdGump ------------------------------------------------------------------------------

CMacroCmdGump::CMacroCmdGump(int px, int py, int w, int h, int action, int argument, const char* text, int, int)
{
    debugName = kDebugName;
    x = px;
    y = py;
    width = w;
    height = h;
    makeTransparentFrame(this, "macro cmd framedata", "macro cmd frame0 pBMP");
    MacroFieldSpec spec;
    spec.x = 4;
    spec.y = 4;
    spec.art = kActionArt;
    actionField = makeField(spec, this);
    SetMacroField(actionField, action, action && MacroActionName(action) ? MacroActionName(action) : "");
    // The action field must already hold its number, since RebuildArgument reads the action back
    // from it to pick the second field. The defaults written there are then replaced by the given
    // argument or text.
    RebuildArgument();
    if (argumentField) SetMacroField(argumentField, argument, MacroArgumentLabel(action, argument));
    if (textField && text) SetMacroField(textField, 0, text);
    // Action 0 gets no second field, so the text is not displayed and survives only in keptLine.
    if (action == 0 && text) keptLine = text;
}

bool CMacroCmdGump::holdsStep() const { return MacroFieldNumber(actionField) != 0 || !keptLine.empty(); }

CMacroCmdGump::~CMacroCmdGump() { FreeFrameTable(this, {"macro cmd frame0 pBMP"}, "macro cmd framedata"); }

void CMacroCmdGump::RebuildArgument()
{
    // Both pointers are cleared before anything new is made, because an action without an argument
    // leaves both null. At most one of the two fields exists at a time, and pointers to the old
    // ones are invalid after this call.
    delete argumentField;
    argumentField = nullptr;
    delete textField;
    textField = nullptr;
    const int action = MacroFieldNumber(actionField);
    MacroFieldSpec spec;
    spec.x = (actionField ? actionField->x + actionField->width : 4) + 4;
    spec.y = 4;
    spec.art = kArgumentArt;
    if (hasListArgument(action)) {
        argumentField = makeField(spec, this);
        MacroChoice d = MacroArgumentDefault(action);
        // Only UseSkill can have a default other than 0, as skill 0 may have no use: if skill 1 is
        // the first usable one, the field starts with number 1.
        SetMacroField(argumentField, action == macro::UseSkill ? d.id : 0, d.label);
    } else if (isTextAction(action)) {
        spec.kind = MacroFieldSpec::Text;
        spec.maximum = 80;
        spec.editable = true;
        spec.centred = false;
        spec.leftMargin = 10;
        textField = makeField(spec, this);
        SetMacroField(textField, 0, "");
    }
}

void CMacroCmdGump::Draw(const Rect& rect) { DrawFrameZero(rect); }

// The row's picture is wholly transparent, so the test goes by the rectangle; the right and bottom
// edges lie outside it.
bool CMacroCmdGump::IsPointInside(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CMacroCmdGump::OnLButtonDown(int, int)
{
    pressed = 1;
    if (parent) parent->BringToFront(false);
}

void CMacroCmdGump::OnLButtonUp(int, int)
{
    pressed = 0;
    MouseManager::ReleaseCaptureIf(this);
}

void CMacroCmdGump::OnRButtonUp(int, int)
{
    // The click skips the list and goes straight to the list's parent, where the list sends its
    // own right clicks too.
    if (parent && parent->parent) parent->parent->OnRButtonUp(0, 0);
}

void CMacroCmdGump::OnChildChanged(CGump* field)
{
    // The parent is copied first because RemoveCommand deletes this row; after that call only the
    // local pointers may be used.
    CGump* list = parent;
    if (field && field == actionField) {
        if (MacroFieldNumber(actionField) == kMacroNoneId) {
            // Comparing debugName with the constant set in the list's constructor serves as the
            // type check before the cast. Under a parent of another type nothing is removed.
            if (CMacroListGump* l = list && list->debugName == CMacroListGump::kDebugName ? static_cast<CMacroListGump*>(list) : nullptr) {
                l->RemoveCommand(this);  // deletes this row
                // A null child adds no row; it only makes the list tell its own parent about the
                // change.
                l->OnChildChanged(nullptr);
            }
            return;
        }
        keptLine.clear();  // the player named the row's action
        RebuildArgument();
    }
    if (list) list->OnChildChanged(this);
}

void CMacroCmdGump::OnChildListRequest(CGump* field)
{
    const MacroFieldHooks& h = macroFieldHooks();
    if (!field || !h.openChoiceList) return;
    std::vector<MacroChoice> entries;
    int32_t art = kActionListArt;
    int rows = 0;
    if (field == actionField) {
        entries = MacroActionChoices();
    } else if (field == argumentField) {
        int action = MacroFieldNumber(actionField);
        entries = MacroArgumentChoices(action);
        art = kArgumentListArt;
        rows = MacroArgumentRowsShown(action);
    }
    // This also covers a field that is neither the action nor the argument field, for which no
    // entries were collected.
    if (entries.empty()) return;
    int sx = 0, sy = 0;
    GumpToScreenCoords(sx, sy);
    // The list opens 1 pixel below the field and 2 to its left: with sx, sy at 100, 200 and a
    // field at 4, 4 that is 22 high, it opens at 102, 227.
    h.openChoiceList(field, field->x + sx - 2, field->y + field->height + sy + 1, art, rows, entries);
}

// ---- CMacroListGump -----------------------------------------------------------------------------

CMacroListGump::CMacroListGump(int px, int py, int w, int h, int32_t, int limit) : rowLimit(limit)
{
    debugName = kDebugName;
    x = px;
    y = py;
    width = w;
    height = h;
    makeTransparentFrame(this, "MacroList framedata", "MacroList frame0 pBMP");
    upButton = new CButtonGump(w - 8, 4, this, CButtonGump::kAutoRepeat, 0, ScrollUpButton, 2435, 2435, 0);
    upButton->hoverArt = 2436;
    // Both arrows start hidden. AddCommand shows the down arrow once there is a second row, and
    // scroll() switches them from then on.
    upButton->visible = 0;
    CGumpManager::AddGump(upButton, this);
    downButton = new CButtonGump(w - 8, h - 14, this, CButtonGump::kAutoRepeat, 0, ScrollDownButton, 2437, 2437, 0);
    downButton->hoverArt = 2438;
    downButton->visible = 0;
    CGumpManager::AddGump(downButton, this);
}

CMacroListGump::~CMacroListGump() { FreeFrameTable(this, {"MacroList frame0 pBMP"}, "MacroList framedata"); }

// The children include the two scroll buttons, and their chain says nothing about vertical order,
// so the rows are filtered out and sorted by y. Callers rely on back() being the lowest row.
std::vector<CMacroCmdGump*> CMacroListGump::rows() const
{
    std::vector<CMacroCmdGump*> out;
    for (CGump* c = firstChild; c; c = c->next)
        if (c->IsMacroCmdGump()) out.push_back(static_cast<CMacroCmdGump*>(c));
    std::stable_sort(out.begin(), out.end(), [](const CGump* a, const CGump* b) { return a->y < b->y; });
    return out;
}

// A row shows only when it lies wholly inside: in a list 200 high the row at 170 ends at 196 and
// shows, the one at 196 would end at 222 and is hidden, and so is one scrolled up to -12.
void CMacroListGump::showRow(CGump* row) const { row->visible = row->y > 0 && row->y + kMacroRowHeight < height; }

void CMacroListGump::AddCommand(int action, int argument, const char* text, int, int firstY)
{
    std::vector<CMacroCmdGump*> r = rows();
    // firstY counts only for an empty list. Later rows go 26 below the lowest one, wherever
    // scrolling has put it: 14, 40, 66 in an unscrolled list.
    int rowY = firstY;
    bool hadRow = !r.empty();
    if (hadRow) {
        // The lowest row among those below the list's top (rows scrolled above it do not count).
        int lowest = r.back()->y;
        rowY = lowest + kMacroRowHeight;
    }
    auto* row = new CMacroCmdGump(10, rowY, 270, kMacroRowHeight, action, argument, text);
    // A row that does not fit is still added; it stays hidden until scrolling or a removal brings
    // it into view.
    row->visible = !(rowY < 8 || rowY + kMacroRowHeight > height);
    CGumpManager::AddGump(row, this);
    if (hadRow && downButton) downButton->visible = 1;
}

void CMacroListGump::RemoveCommand(CMacroCmdGump* row)
{
    std::vector<CMacroCmdGump*> r = rows();
    // Both facts have to be taken before the row is deleted, as they describe the list it was
    // still part of.
    const bool wasFull = static_cast<int>(r.size()) >= kMacroListRows;
    const bool wasLowest = !r.empty() && r.back() == row;
    for (CMacroCmdGump* other : r) {
        if (other == row || other->y <= row->y) continue;
        int oldY = other->y;
        other->y -= kMacroRowHeight;
        // After the move the row's bottom edge is exactly its old top, so oldY < height means it
        // now fits: in a list 200 high the hidden row at 196 moves to 170 and ends at 196.
        if (oldY < height) other->visible = 1;
    }
    delete row;
    // The earlier vector still holds the deleted row's pointer, so the rows are collected again.
    r = rows();
    // A lowest row that keeps an unknown action's line is a step too: the list then has no empty row.
    bool lowestHoldsStep = !r.empty() && r.back()->holdsStep();
    // A full list has no blank row, so removing a step must bring one back: with ten steps and the
    // third removed, nine remain and the blank becomes the tenth. A shorter list still has its
    // blank unless that was the row removed.
    if (wasLowest || (wasFull && lowestHoldsStep)) AddCommand(0, 0, nullptr, 4, kFirstRowY);
}

// Up (by +26): n counts the rows above the top and moves them when n > 0, the up button going when n
// was 1. Down (by -26): n counts the rows below the top and moves them when n >= 2, the down button
// going when n was 2. The other button is shown either way.
void CMacroListGump::scroll(bool up)
{
    std::vector<CMacroCmdGump*> r = rows();
    int n = 0;
    for (CMacroCmdGump* row : r)
        if (up ? row->y < 0 : row->y > 0) ++n;
    // Down needs two rows so that one always stays below the top. Rows at 14, 40, 66 go to -12,
    // 14, 40 and then to -38, -12, 14, where the down arrow hides; two steps up undo this and hide
    // the up arrow.
    if (n >= (up ? 1 : 2)) {
        for (CMacroCmdGump* row : r) {
            row->y += up ? kMacroRowHeight : -kMacroRowHeight;
            showRow(row);
        }
        CButtonGump* ending = up ? upButton : downButton;
        if (n == (up ? 1 : 2) && ending) ending->visible = 0;
    }
    if (CButtonGump* other = up ? downButton : upButton) other->visible = 1;
}

void CMacroListGump::ScrollUpButton(CGump* g)
{
    if (g) static_cast<CMacroListGump*>(g)->scroll(true);
}

void CMacroListGump::ScrollDownButton(CGump* g)
{
    if (g) static_cast<CMacroListGump*>(g)->scroll(false);
}

void CMacroListGump::Draw(const Rect& rect) { DrawFrameZero(rect); }

bool CMacroListGump::IsPointInside(int px, int py) { return px >= 0 && py >= 0 && px < width && py < height; }

void CMacroListGump::OnLButtonDown(int px, int py)
{
    mouseDown = 1;
    dragAnchorX = px;
    dragAnchorY = py;
    ++clickState;
    if (parent) parent->BringToFront(false);
    dragging = true;
}

void CMacroListGump::OnMouseDrag(int px, int py)
{
    if (!dragging || !parent) return;
    int dx = px - dragAnchorX, dy = py - dragAnchorY;
    if (std::abs(dx) > kClickSlop || std::abs(dy) > kClickSlop) clickState = 0;
    // The coordinates are relative to the list, which moves along with its parent, so the anchor
    // stays fixed: with the anchor at 10, px = 13 moves the parent by 3 and the same pointer
    // position then reads 10 again.
    parent->MoveBy(dx, dy, true);
}

void CMacroListGump::OnLButtonUp(int, int)
{
    mouseDown = 0;
    dragging = false;
    MouseManager::ReleaseCaptureIf(this);
}

void CMacroListGump::OnRButtonUp(int, int)
{
    if (parent) parent->OnRButtonUp(0, 0);
}

void CMacroListGump::OnChildChanged(CGump* child)
{
    std::vector<CMacroCmdGump*> r = rows();
    // A change in the bottom row uses up the blank, so a new one follows while there are at most
    // nine rows; the tenth row gets none after it.
    if (child && !r.empty() && child == r.back() && static_cast<int>(r.size()) <= kMacroListRows - 1)
        AddCommand(0, 0, nullptr, 4, kFirstRowY);
    if (parent) parent->OnChildChanged(this);
}
