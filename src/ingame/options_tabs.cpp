// The options window's macro tab (the window's own copy of the macros, edited through the macro
// editor rows, the key entry and the three modifier boxes) and its filter tab (the ignore list, the
// profanity filter and its word list, the filter password and its lock), with their stages of Apply
// and Defaults. Nothing reaches the client's macros, lists or password before Apply.
#include "ingame/options_gump.h"

#include "appstate/app.h"
#include "base/report.h"
#include "config/config.h"
#include "config/config_tables.h"
#include "gfx/font_manager.h"
#include "gfx/unicode_font.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/edit_list.h"
#include "gump/controls/simple_gumps.h"
#include "gump/controls/toggle_control.h"
#include "gump/core/gump_manager.h"
#include "gump/desktop/macro_editor.h"
#include "gump/text/input_control.h"
#include "platform/keys.h"
#include "window/mainwindow.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kFieldFont = 1;
constexpr int kFieldHue = 902;
constexpr int kKeyNameMax = 20;
constexpr int kPasswordMax = 16;
constexpr int32_t kBoxOff = 2151, kBoxOffHover = 2152, kBoxOn = 2153, kBoxOnHover = 2154;
constexpr int32_t kKeyEntryArt = 2443, kPasswordArt = 2440;
constexpr int32_t kIgnoreListArt = 2433, kWordListArt = 2431;
constexpr int kIgnoreLines = 20, kWordLines = 80, kWordUnits = 30;
constexpr const char* kNewLine = "(new)";
constexpr const char* kWordListCaption = "Click to edit Profanity List";
constexpr int kCaptionWrap = 152;

// Each pair is matched by order with the tab's items: the first item's caption goes to (147, 135),
// the second's to (212, 163). Reordering the items or this table moves captions away from their
// controls.
constexpr int kMacroPlaces[][2] = {{147, 135}, {212, 163}, {294, 135}, {294, 163}, {294, 191}, {147, 215}};
constexpr int kFilterPlaces[][2] = {{162, 115}, {312, 115}, {162, 247}, {332, 247}};

// The key data that names a key: its scan code and extended flag (the repeat count and the state
// bits describe one press).
constexpr int64_t kKeyIdentityBits = 0x01FF0000;
// Typed as 64-bit so that its complement keeps the rest of the key data intact when keyName clears
// it.
constexpr int64_t kPreviousStateBit = int64_t{1} << 30;

// The hover pictures and the page are set before Redraw, so the first picture is made from the
// finished settings. The returned pointer is what OnChildChanged later compares against to tell
// the boxes apart.
CToggleControlGump* makeBox(CGump* window, int x, int y, bool on, uint8_t page)
{
    auto* box = new CToggleControlGump(x, y, window, kBoxOff, kBoxOn, kFieldFont, kFieldHue, "", on ? 1 : 0, 0, 0);
    box->hoverOffArt = kBoxOffHover;
    box->hoverOnArt = kBoxOnHover;
    box->page = page;
    box->Redraw();
    CGumpManager::AddGump(box, window);
    return box;
}

// Serves both the key entry and the password entries; only the password flag and the margins
// differ. The margins are narrowed to uint8_t, so left and top must lie within 0 to 255.
CInputControlGump* makeEntry(CGump* window, int x, int y, int32_t art, bool masked, int left, int top, uint8_t page)
{
    auto* f = new CInputControlGump(kArtSizedField, x, y, window, art, art, kInputText, kPasswordMax, kFieldFont,
                                    kFieldHue, true, false, 0);
    f->password = masked ? 1 : 0;
    f->leftMargin = static_cast<uint8_t>(left);
    f->topMargin = static_cast<uint8_t>(top);
    f->page = page;
    f->Redraw();
    CGumpManager::AddGump(f, window);
    return f;
}

// A null box is skipped, so callers may pass a control that has not been built without testing it
// first.
void setBox(CToggleControlGump* box, bool on)
{
    if (!box) return;
    box->state = on ? 1 : 0;
    box->Redraw();
}

}  // namespace

// ---- fixed captions -------------------------------------------------------------------------

void OptionsGump::placeCaptions(int tab, uint8_t captionPage, const int (*places)[2], int count)
{
    OptionsTextStyle style;
    // Counts places used up, not captions drawn. An item without a label still takes its place, so
    // the captions after it do not shift: with the second macro item unlabelled, the third still
    // lands on (294, 135).
    int placed = 0;
    // Items beyond the tab's places have no caption.
    for (OptionItem* item : tabItems(tab)) {
        if (placed >= count) break;
        const int* at = places[placed++];
        if (!item->label.text() || item->label.length() == 0) continue;
        int w = 0, h = 0, zero = 0;
        // Measures with the same wrap width as the drawing below, so the caption's picture is just
        // large enough for the wrapped text. Text that measures to nothing gets no control.
        UnicodeCalcInfo(item->label.text(), OptionItem::kLabelWrap, &w, &h, &zero);
        if (w <= 0 || h <= 0) continue;
        auto* caption = new CDumbGump(at[0], at[1], this, w, h, 0, nullptr, -1);
        if (GumpBitmap* p = caption->picture())
            DrawOptionsText(p, item->label.text(), 0, 0, OptionItem::kLabelWrap, Rect{0, 0, w, h});
        caption->page = captionPage;
        CGumpManager::AddGump(caption, this);
    }
}

// ---- the macro tab --------------------------------------------------------------------------

void OptionsGump::BuildMacroTab()
{
    macros = macroState().macros;
    // shownMacro is an index into the window's copy, with -1 for an empty list. The add and delete
    // steps must keep it in range or at -1.
    shownMacro = macros.empty() ? -1 : 0;
    actionList = new CMacroListGump(130, 220, 314, 70, 0, kMacroListRows);
    actionList->page = kMacroPage;
    CGumpManager::AddGump(actionList, this);
    addButton(162, 111, 2460, 2461, 2462, kAddMacro, true, kMacroPage);
    addButton(215, 111, 2463, 2464, 2465, kDeleteMacro, true, kMacroPage);
    addButton(283, 111, 2466, 2467, 2468, kPreviousMacro, true, kMacroPage);
    addButton(367, 111, 2469, 2470, 2471, kNextMacro, true, kMacroPage);
    shiftBox = makeBox(this, 258, 130, false, kMacroPage);
    altBox = makeBox(this, 258, 158, false, kMacroPage);
    ctrlBox = makeBox(this, 258, 186, false, kMacroPage);
    keyEntry = makeEntry(this, 143, 163, kKeyEntryArt, false, 7, 5, kMacroPage);
    placeCaptions(kMacroTab, kMacroPage, kMacroPlaces, static_cast<int>(std::size(kMacroPlaces)));
    // Comes last because it fills the entry, the boxes and the rows that were created above.
    ShowMacro();
}

// The previous-state bit is cleared because it describes a press and not a key; a macro captured
// in this window has already lost it through kKeyIdentityBits, but one from the client's list may
// still carry it. Names are cut to 20 bytes.
std::string OptionsGump::keyName(const KeyMacro& m)
{
    std::string name = platform::keyNameOfKeyData(m.scanCode & ~kPreviousStateBit);
    if (name.size() > static_cast<size_t>(kKeyNameMax)) name.resize(kKeyNameMax);
    return name;
}

// Rewrites every macro control from the macro at shownMacro. With no such macro, the entry becomes
// empty, the boxes go off and the rows are removed, so it also serves for an emptied list.
void OptionsGump::ShowMacro()
{
    const KeyMacro* m =
        shownMacro >= 0 && shownMacro < static_cast<int>(macros.size()) ? &macros[static_cast<size_t>(shownMacro)] : nullptr;
    if (keyEntry) {
        keyEntry->SetText(m ? keyName(*m).c_str() : "");
        keyEntry->Redraw();
    }
    setBox(shiftBox, m && m->shift);
    setBox(altBox, m && m->alt);
    setBox(ctrlBox, m && m->ctrl);
    if (!actionList) return;
    // The rows are rebuilt, not updated in place. The old ones must go first, since OnChildChanged
    // reads the macro's actions back from whatever rows the list holds.
    for (CMacroCmdGump* row : actionList->rows()) delete row;
    if (actionList->upButton) actionList->upButton->visible = 0;
    if (actionList->downButton) actionList->downButton->visible = 0;
    if (!m) return;
    // The stored count is forced into the array's bounds before it is used to index the actions.
    const int count = std::clamp(m->actionCount, 0, kMacroActions);
    for (int i = 0; i < count; ++i) {
        const MacroAction& a = m->actions[i];
        actionList->AddCommand(a.kind, a.argument, a.text.empty() ? nullptr : a.text.c_str(), 4,
                               CMacroListGump::kFirstRowY);
    }
    // One blank row follows the actions as the place to add another. A macro with three actions
    // shows four rows; one with all kMacroActions slots used shows no blank row. OnChildChanged
    // ignores the row until an action is chosen in it.
    if (count < kMacroActions) actionList->AddCommand(0, 0, nullptr, 4, CMacroListGump::kFirstRowY);
}

bool OptionsGump::keyEntryFocused() const { return keyEntry && CGumpManager::focusGump() == keyEntry; }

// Hands the captured key to the same path as other edits. The key itself is not passed:
// OnChildChanged takes it from the main window's state, so this must be called while that still
// describes the press.
void OptionsGump::KeyCaptured() { OnChildChanged(keyEntry); }

void OptionsGump::macroButton(int32_t value)
{
    // The shown macro is about to change, and a captured key goes to whichever macro is shown.
    // Giving up the focus first keeps the entry from taking a key for the wrong one.
    if (keyEntryFocused()) CGumpManager::ReleaseFocus();
    // The count before any change. The delete case must ask for the size again after erasing.
    const int n = static_cast<int>(macros.size());
    switch (value) {
    case kAddMacro:
        macros.push_back(KeyMacro{});
        shownMacro = static_cast<int>(macros.size()) - 1;
        break;
    case kDeleteMacro:
        if (shownMacro < 0 || shownMacro >= n) return;
        // With three macros and the last one shown, index 2 is past the two that remain and
        // becomes 1. Erasing the only macro gives size 0 and so index -1.
        macros.erase(macros.begin() + shownMacro);
        // Its successor, else its predecessor, else none.
        if (shownMacro >= static_cast<int>(macros.size())) shownMacro = static_cast<int>(macros.size()) - 1;
        break;
    case kPreviousMacro:
        if (shownMacro <= 0) return;
        --shownMacro;
        break;
    case kNextMacro:
        // The step stops at the last macro and does not wrap round; the early return also avoids
        // rebuilding the rows for nothing.
        if (shownMacro < 0 || shownMacro + 1 >= n) return;
        ++shownMacro;
        break;
    default: return;
    }
    ShowMacro();
}

// Writes an edited control back into the window's copy of the shown macro. The control is
// recognised by its pointer, and with no macro shown the edit is dropped.
void OptionsGump::OnChildChanged(CGump* child)
{
    if (!child) return;
    // This points into the vector, so nothing in this function may add or remove macros while it
    // is in use.
    KeyMacro* m =
        shownMacro >= 0 && shownMacro < static_cast<int>(macros.size()) ? &macros[static_cast<size_t>(shownMacro)] : nullptr;
    if (child == keyEntry) {
        if (!m) return;
        const MainWindowState& w = mainWindowState();
        m->virtualKey = static_cast<int>(w.lastKeyPressed);
        // Keeps only the bits that identify the key: key data 0x411C0001 is stored as 0x011C0000,
        // so a repeated press stores the same value as a first one.
        m->scanCode = static_cast<int>(w.lastKeyData & kKeyIdentityBits);
        // Puts the new key's name in the entry, replacing whatever the field showed.
        ShowMacro();
        return;
    }
    if (child == ctrlBox || child == altBox || child == shiftBox) {
        if (!m) return;
        int on = static_cast<CToggleControlGump*>(child)->state ? 1 : 0;
        (child == ctrlBox ? m->ctrl : child == altBox ? m->alt : m->shift) = on;
        return;
    }
    if (child == actionList && m) {
        // The rows, top to bottom, become the macro's actions. A row that keeps an unknown action's
        // line stays that slot, its line unchanged, so the steps after it keep their places.
        KeyMacro edited = *m;
        // The copy keeps the key and the modifiers; only the actions are gathered afresh. The
        // macro is replaced in one assignment once all rows have been read.
        edited.actionCount = 0;
        // Cleared in full, so that slots beyond the new count hold nothing from the longer list
        // that was there before.
        for (MacroAction& a : edited.actions) a = MacroAction{};
        for (CMacroCmdGump* row : actionList->rows()) {
            if (edited.actionCount >= kMacroActions) break;
            const int action = MacroFieldNumber(row->actionField);
            if (action == 0 && !row->keptLine.empty()) {
                edited.actions[edited.actionCount++] = MacroAction{0, 0, row->keptLine};
                continue;
            }
            // Blank rows, the "none" action and numbers without a name take no slot, so the
            // actions below move up: an action, a blank row and another action fill slots 0 and 1.
            if (action <= 0 || action == kMacroNoneId || !MacroActionName(action)) continue;
            MacroAction& a = edited.actions[edited.actionCount++];
            a.kind = action;
            // An action's row may lack an argument or a text field; the missing part is stored as
            // 0 or as an empty string.
            a.argument = row->argumentField ? MacroFieldNumber(row->argumentField) : 0;
            a.text = row->textField ? MacroFieldText(row->textField) : std::string();
            if (a.text.size() > kMacroTextMax) a.text.resize(kMacroTextMax);
        }
        *m = edited;
    }
}

// The list is handed over whole, so additions, deletions and edits need no separate tracking.
void OptionsGump::applyMacros() { ReplaceMacros(macros); }

// ---- the filter tab -------------------------------------------------------------------------

void OptionsGump::BuildFilterTab()
{
    const ClientConfig& c = config();
    const CApp& app = theApp();
    // The password is held here until Apply. The flag records whether it was replaced, so an Apply
    // without a new password writes none.
    filterPassword = c.FilterPassword;
    filterPasswordChanged = false;
    // The lock page's controls exist only while the password is in force, which is why the unlock
    // case tests the entry for null.
    if (c.FilterPWOn) {
        filterPasswordEntry = makeEntry(this, 210, 171, kPasswordArt, true, 8, 5, kFilterLockPage);
        unlockButton = addButton(272, 203, 2450, 2451, 2452, kUnlock, false, kFilterLockPage);
    }

    ignoreList = new CEditListGump(291, 141, 0, 0, kIgnoreListArt, kIgnoreLines);
    ignoreList->lineX = 4;
    if (ignoreList->upButton) ignoreList->upButton->x -= 6;
    if (ignoreList->downButton) ignoreList->downButton->x -= 6;
    ignoreList->page = kFilterPage;
    CGumpManager::AddGump(ignoreList, this);
    // The serial travels in the line's number. The cast to signed and the cast back in
    // applyFilters keep all 32 bits, so 0x80000001 is negative here and comes back unchanged.
    for (const CApp::Ignored& e : app.ignored) ignoreList->AddLine(e.name, static_cast<int32_t>(e.serial));
    // A line for adding a name. Its number 0 together with this exact text is how applyFilters
    // knows the untouched placeholder.
    ignoreList->AddLine(kNewLine, 0);

    placeCaptions(kFilterTab, kFilterPage, kFilterPlaces, static_cast<int>(std::size(kFilterPlaces)));
    obscenityBox = makeBox(this, 128, 110, c.ObscenityFilter, kFilterPage);
    passwordLockBox = makeBox(this, 128, 242, c.FilterPWOn, kFilterPage);
    revealButton = new CButtonGump(122, 141, 210, 211, this, CButtonGump::kPush, 0, ForwardButtonValue, 0);
    // The value filterButton receives on a click; it then hides this button and its caption and
    // shows the word list at the same place.
    revealButton->value = kRevealWords;
    revealButton->passValue = 1;
    revealButton->page = kFilterPage;
    CGumpManager::AddGump(revealButton, this);
    changePasswordButton = addButton(300, 242, 2472, 2473, 2474, kChangePassword, false, kFilterPage);

    int w = 0, h = 0, baseline = 0;
    // If the caption cannot be measured it is not made, and wordListCaption must be tested before
    // use.
    if (FontManager::CalcInfoWrap(kFieldFont, kWordListCaption, kCaptionWrap, &w, &h, &baseline, 0) && w > 0 && h > 0) {
        // Rounds an odd width up to the next even one: 151 becomes 152, and 152 stays.
        w += w & 1;
        wordListCaption = new CDumbGump(132, 160, this, w, h, 0, nullptr, -1);
        if (GumpBitmap* p = wordListCaption->picture())
            FontManager::DrawstringBuf(0, 0, kFieldFont, kFieldHue, kWordListCaption, kCaptionWrap, TextTarget(p),
                                       Rect{0, 0, w, h}, 0, 0, false);
        wordListCaption->page = kFilterPage;
        CGumpManager::AddGump(wordListCaption, this);
    }

    wordList = new CUnicodeEditListGump(122, 141, 0, 0, kWordListArt, kWordLines, kWordUnits);
    // The list is filled now but kept on the hidden page until asked for. Its words must be loaded
    // even if it is never revealed, because Apply rebuilds the client's list from these lines.
    wordList->page = kHiddenPage;
    CGumpManager::AddGump(wordList, this);
    for (const std::u16string& word : app.obscenities) wordList->AddLine(word.c_str(), 0);
    // An empty last line leaves room to type another word; applyFilters skips it.
    wordList->AddLine(u"", 0);

    newPasswordEntry = makeEntry(this, 213, 145, kPasswordArt, true, 8, 5, kNewPasswordPage);
    repeatPasswordEntry = makeEntry(this, 212, 193, kPasswordArt, true, 8, 5, kNewPasswordPage);
    cancelPasswordButton = addButton(234, 227, 2455, 2454, 2453, kCancelPassword, false, kNewPasswordPage);
    confirmPasswordButton = addButton(305, 226, 2450, 2451, 2452, kConfirmPassword, false, kNewPasswordPage);
}

// Moves between the lock, filter and new-password pages by setting the window's page, or a
// control's own page. The failed checks return early and leave the current page up.
void OptionsGump::filterButton(int32_t value)
{
    switch (value) {
    case kUnlock:
        if (!filterPasswordEntry) return;
        if (filterPassword != filterPasswordEntry->GetText()) {
            CGumpManager::OpenWaitingGump("Password incorrect!");
            return;
        }
        page = kFilterPage;
        break;
    case kRevealWords:
        if (revealButton) revealButton->page = kHiddenPage;
        if (wordListCaption) wordListCaption->page = kHiddenPage;
        if (wordList) wordList->page = kFilterPage;
        break;
    case kChangePassword:
        page = kNewPasswordPage;
        // Both entries start empty each time the page opens, so text from an earlier attempt
        // cannot take part in the comparison.
        for (CInputControlGump* f : {newPasswordEntry, repeatPasswordEntry}) {
            if (!f) continue;
            f->SetText("");
            f->Redraw();
        }
        break;
    // filterPassword is left alone, so a password confirmed earlier in this window is still the
    // one Apply stores.
    case kCancelPassword: page = kFilterPage; break;
    case kConfirmPassword:
        if (!newPasswordEntry || !repeatPasswordEntry) return;
        if (std::strcmp(newPasswordEntry->GetText(), repeatPasswordEntry->GetText()) != 0) {
            CGumpManager::OpenWaitingGump("Passwords did not match!");
            return;
        }
        // Held by the window: Apply stores it, Cancel forgets it.
        filterPassword = newPasswordEntry->GetText();
        // Without this flag applyFilters would not store the new password.
        filterPasswordChanged = true;
        page = kFilterPage;
        break;
    default: break;
    }
}

// Resets the profanity filter's box and its words in the window only; the ignore list, the
// password and its lock box are left as they are. The client's own list changes when applyFilters
// runs.
void OptionsGump::resetFilterTab()
{
    setBox(obscenityBox, false);
    if (!wordList) return;
    while (wordList->first) wordList->RemoveLine(wordList->first);
    // Puts back the empty line that BuildFilterTab provides, since the loop above removed it with
    // the rest.
    wordList->AddLine(u"", 0);
}

void OptionsGump::applyFilters()
{
    CApp& app = theApp();
    if (passwordLockBox) SetBoolOptionValue(u"FilterPWOn", passwordLockBox->state != 0);
    if (filterPasswordChanged) {
        // The running client keeps the plain password, which BuildFilterTab reads back for the
        // unlock check. The saved form is a separate copy, because ScrambleText changes the string
        // it is given.
        config().FilterPassword = filterPassword;
        std::string scrambled = filterPassword;
        CApp::ScrambleText(scrambled);
        if (!saveConfigDirective("FilterPassword", scrambled.c_str()))
            ZQReport::error("OptionsGump::Apply: the filter password could not be kept.\n");
        std::fill(scrambled.begin(), scrambled.end(), '\0');
        filterPasswordChanged = false;
    }
    if (ignoreList) {
        // The list is rebuilt from the window's lines in their order, so a line removed or emptied
        // in the window disappears here without further bookkeeping.
        app.ignored.clear();
        for (EditListNode* node = ignoreList->first; node; node = node->next) {
            const CInputControlGump* line = CEditListGump::lineOf(node);
            if (!line) continue;
            const char* name = line->GetText();
            // The "(new)" entry and empty lines stand for no one.
            if (name[0] == 0 || (line->number == 0 && std::strcmp(name, kNewLine) == 0)) continue;
            // Lines past the limit are left out. The test comes after the skipped lines, so
            // placeholders and empty lines do not count towards it.
            if (app.ignored.size() >= static_cast<size_t>(CApp::kMaxIgnored)) break;
            CApp::Ignored e;
            // The name ends inside its field: a longer one is cut.
            const size_t length = strnlen(name, CApp::kIgnoreNameBytes - 1);
            std::memcpy(e.name, name, length);
            e.name[length] = '\0';
            // Undoes the signed cast made when the line was added. A name typed into a line whose
            // number is 0 is stored with serial 0.
            e.serial = static_cast<uint32_t>(line->number);
            app.ignored.push_back(e);
        }
    }
    if (obscenityBox) SetBoolOptionValue(u"ObscenityFilter", obscenityBox->state != 0);
    if (wordList) {
        app.obscenities.clear();
        for (EditListNode* node = wordList->first; node; node = node->next) {
            const CUnicodeInputControlGump* line = CUnicodeEditListGump::lineOf(node);
            if (!line || line->GetText()[0] == 0) continue;  // the empty last line, or an emptied one
            if (app.obscenities.size() >= static_cast<size_t>(CApp::kMaxObscenities)) break;
            std::u16string word(line->GetText());
            // The limit counts UTF-16 units, not bytes; a longer word is cut, not refused.
            if (word.size() > static_cast<size_t>(CApp::kMaxObscenityUnits)) word.resize(CApp::kMaxObscenityUnits);
            app.obscenities.push_back(word);
        }
    }
}
