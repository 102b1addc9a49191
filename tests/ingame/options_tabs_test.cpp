// The options window's macro tab and filter tab through the mouse and the keyboard: the macros
// are edited as the macro editor rows edit them (a line naming no action kept in its slot,
// written back as read), the key entry takes the pressed key, the macro buttons add, delete and
// browse, and nothing reaches the client's macros before Apply; the filter tab's word and ignore
// lists are saved and read back (cut to their limits), the password lock and the change of
// password (kept by the window until Apply), and its Defaults.
#include "options_fixture.h"

#include "appstate/app.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/edit_list.h"
#include "gump/controls/list_box.h"
#include "gump/controls/toggle_control.h"
#include "gump/desktop/macro_editor.h"
#include "gump/text/input_control.h"
#include "platform/keys.h"

#include <cstdio>
#include <cstring>

namespace {

using namespace optionstest;

constexpr uint32_t kF5 = platform::vk::F1 + 4;

std::vector<KeyMacro> parse(const std::string& text) { return ParseMacros(text, keyNames()); }

class MacroTab : public OptionsTest {
public:
    void SetUp() override
    {
        OptionsTest::SetUp();
        start();
        ReplaceMacros(parse("F1 0 0 0\nSay hi\n########\nF2 1 0 0\nBow\n########\nF3 0 0 1\nWalk N\n########\n"));
        open();
        tab(OptionsGump::kMacroTab);
    }
    std::vector<CMacroCmdGump*> rows() const { return window->actionList->rows(); }
    std::vector<int> rowActions() const
    {
        std::vector<int> out;
        for (CMacroCmdGump* r : rows()) out.push_back(MacroFieldNumber(r->actionField));
        return out;
    }
    std::string keyText() const { return window->keyEntry->GetText(); }
    void button(int value)
    {
        const int x = value == OptionsGump::kAddMacro ? 162 : value == OptionsGump::kDeleteMacro ? 215
                      : value == OptionsGump::kPreviousMacro                                    ? 283
                                                                                                : 367;
        clickAt(x + 5, 111 + 5);
    }
    static void choose(CMacroCmdGump* row, CGump* field, int number, const char* label)
    {
        SetMacroField(field, number, label);
        row->OnChildChanged(field);
    }
};

TEST_F(MacroTab, TheRowsEditTheShownMacroAndOnlyApplyKeepsIt)
{
    EXPECT_EQ(window->page, OptionsGump::kMacroPage);
    EXPECT_EQ(keyText(), "F1");
    EXPECT_EQ(rowActions(), (std::vector<int>{macro::Say, 0}));
    EXPECT_EQ(MacroFieldText(rows()[0]->textField), "hi");

    // The empty last row set to Bow: a new action, and a new empty row.
    choose(rows()[1], rows()[1]->actionField, macro::Bow, "Bow");
    EXPECT_EQ(rowActions(), (std::vector<int>{macro::Say, macro::Bow, 0}));
    ASSERT_EQ(window->macros[0].actionCount, 2);
    EXPECT_EQ(window->macros[0].actions[1].kind, macro::Bow);

    // Typed into the Say row's text field.
    clickOn(rows()[0]->textField, 40);
    type("!");
    EXPECT_EQ(window->macros[0].actions[0].text, "hi!");

    // A row set to (NONE) goes.
    choose(rows()[0], rows()[0]->actionField, kMacroNoneId, "(NONE)");
    EXPECT_EQ(rowActions(), (std::vector<int>{macro::Bow, 0}));
    ASSERT_EQ(window->macros[0].actionCount, 1);
    EXPECT_EQ(window->macros[0].actions[0].kind, macro::Bow);

    // The modifier boxes.
    clickOn(window->ctrlBox);
    EXPECT_EQ(window->macros[0].ctrl, 1);
    clickOn(window->shiftBox);
    EXPECT_EQ(window->macros[0].shift, 1);

    // The key entry takes the next key, and the characters it types do not stay.
    clickOn(window->keyEntry);
    ASSERT_EQ(CGumpManager::focusGump(), window->keyEntry);
    EXPECT_TRUE(windowHooks().optionsKeyCaptureFocused());
    pressKey(kF5);
    EXPECT_EQ(window->macros[0].virtualKey, static_cast<int>(kF5));
    EXPECT_EQ(keyText(), "F5");
    type("x");
    EXPECT_EQ(keyText(), "F5");
    EXPECT_EQ(macroState().running, -1) << "a key for the entry starts no macro";

    EXPECT_EQ(macroState().macros[0].actionCount, 1) << "nothing before Apply";
    EXPECT_EQ(macroState().macros[0].actions[0].text, "hi");
    EXPECT_EQ(macroState().macros[0].ctrl, 0);

    apply();
    const KeyMacro& kept = macroState().macros[0];
    EXPECT_EQ(kept.virtualKey, static_cast<int>(kF5));
    EXPECT_EQ(kept.ctrl, 1);
    EXPECT_EQ(kept.shift, 1);
    ASSERT_EQ(kept.actionCount, 1);
    EXPECT_EQ(kept.actions[0].kind, macro::Bow);
    // Saved: the file reads back the same.
    std::vector<KeyMacro> saved = macroState().macros;
    CApp::LoadMacros();
    ASSERT_EQ(macroState().macros.size(), saved.size());
    for (size_t i = 0; i < saved.size(); ++i) {
        EXPECT_EQ(macroState().macros[i].virtualKey, saved[i].virtualKey);
        EXPECT_EQ(macroState().macros[i].ctrl, saved[i].ctrl);
        EXPECT_EQ(macroState().macros[i].actionCount, saved[i].actionCount);
        EXPECT_EQ(macroState().macros[i].actions[0], saved[i].actions[0]);
    }
}

TEST_F(MacroTab, CancelLeavesTheMacrosAsTheyWere)
{
    std::vector<KeyMacro> before = macroState().macros;
    button(OptionsGump::kDeleteMacro);
    choose(rows().back(), rows().back()->actionField, macro::Salute, "Salute");
    cancel();
    ASSERT_EQ(macroState().macros.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(macroState().macros[i].actionCount, before[i].actionCount);
    std::string file;
    EXPECT_FALSE(readClientFile("macros.txt", file)) << "nothing saved";
}

TEST_F(MacroTab, TheButtonsAddDeleteAndBrowse)
{
    button(OptionsGump::kPreviousMacro);
    EXPECT_EQ(window->shownMacro, 0) << "nothing before the first";
    button(OptionsGump::kNextMacro);
    button(OptionsGump::kNextMacro);
    EXPECT_EQ(keyText(), "F3");
    EXPECT_EQ(window->shiftBox->state, 1);
    button(OptionsGump::kNextMacro);
    EXPECT_EQ(window->shownMacro, 2) << "nothing after the last";

    // Deleting the first of three shows the second, and the list starts with it.
    button(OptionsGump::kPreviousMacro);
    button(OptionsGump::kPreviousMacro);
    button(OptionsGump::kDeleteMacro);
    EXPECT_EQ(keyText(), "F2");
    EXPECT_EQ(window->ctrlBox->state, 1);
    ASSERT_EQ(window->macros.size(), 2u);
    EXPECT_EQ(window->shownMacro, 0);
    // The last deleted: its predecessor is shown; all deleted: nothing.
    button(OptionsGump::kNextMacro);
    button(OptionsGump::kDeleteMacro);
    EXPECT_EQ(keyText(), "F2");
    button(OptionsGump::kDeleteMacro);
    EXPECT_EQ(window->shownMacro, -1);
    EXPECT_EQ(keyText(), "");
    EXPECT_TRUE(rows().empty());
    button(OptionsGump::kDeleteMacro);  // nothing to delete

    // A new macro has key code 0 and no actions.
    button(OptionsGump::kAddMacro);
    EXPECT_EQ(rowActions(), (std::vector<int>{0}));
    apply();
    ASSERT_EQ(macroState().macros.size(), 1u);
    EXPECT_EQ(macroState().macros[0].virtualKey, 0);
    EXPECT_EQ(macroState().macros[0].actionCount, 0);
}

// A macro line that names no action keeps its slot through an edit of its macro's rows in the
// window: its line is written back byte for byte in its place, and the steps after it stay where
// they were. The file is written as the writer writes known actions ("Bow " with its space), so the
// whole of it compares; only the edits change it.
TEST_F(MacroTab, EditingAMacroKeepsItsUnknownLinesInTheirSlots)
{
    cancel();
    const std::string before = "F1 0 0 0\n"
                               "Say hi\n"
                               "Jump  over\tthe  fence \n"
                               "Walk N\n"
                               "Bow \n"
                               "########\n"
                               "F2 0 0 0\n"
                               "Salute \n"
                               "  Dance twice\n"
                               "########\n";
    ASSERT_TRUE(writeClientFile("macros.txt", before, false));
    CApp::LoadMacros();
    ASSERT_EQ(macroState().macros.size(), 2u);
    open();
    tab(OptionsGump::kMacroTab);
    ASSERT_EQ(rowActions(), (std::vector<int>{macro::Say, 0, macro::Walk, macro::Bow, 0}));

    // Typed into the Say row, above the unknown line.
    clickOn(rows()[0]->textField, 40);
    type("!");
    ASSERT_EQ(window->macros[0].actions[0].text, "hi!");
    // The Walk row's direction, below it, picked from its list with the mouse: the list scrolled
    // down a row to show it, its field pressed, the list opens under it; released on "NE (right)".
    ASSERT_FALSE(rows()[2]->visible) << "the list shows two rows";
    clickOn(window->actionList->downButton, 2, 2);
    ASSERT_TRUE(rows()[2]->visible);
    CGump* direction = rows()[2]->argumentField;
    ASSERT_NE(direction, nullptr);
    int fx = 10, fy = 5;
    direction->GumpToScreenCoords(fx, fy);
    press(fx, fy);
    auto* list = dynamic_cast<CListBoxControlGump*>(capture());
    ASSERT_NE(list, nullptr) << "the direction list is open";
    int picked = -1;
    const int listX = list->x + 20, listTop = list->y, listBottom = list->y + list->height;
    for (int y = listTop; y < listBottom; y += 2) {
        moveTo(listX, y);
        update();
        picked = list->selected;
        if (picked == 2) {
            release(listX, y);  // picks the row and closes the list
            break;
        }
    }
    ASSERT_EQ(picked, 2) << "the mouse found the NE row";
    EXPECT_EQ(window->macros[0].actions[2].kind, macro::Walk) << "the Walk step stays the third";
    EXPECT_EQ(window->macros[0].actions[2].argument, 2);
    // The second macro's last step set to Bow: the unknown line before it stays.
    button(OptionsGump::kNextMacro);
    ASSERT_EQ(rowActions(), (std::vector<int>{macro::Salute, 0, 0}));
    choose(rows()[2], rows()[2]->actionField, macro::Bow, "Bow");
    apply();

    std::string after;
    ASSERT_TRUE(readClientFile("macros.txt", after));
    EXPECT_EQ(after, "F1 0 0 0\n"
                     "Say hi!\n"
                     "Jump  over\tthe  fence \n"
                     "Walk NE\n"
                     "Bow \n"
                     "########\n"
                     "F2 0 0 0\n"
                     "Salute \n"
                     "  Dance twice\n"
                     "Bow \n"
                     "########\n");

    // A kept line's row given an action becomes that action.
    cancel();
    open();
    tab(OptionsGump::kMacroTab);
    choose(rows()[1], rows()[1]->actionField, macro::Salute, "Salute");
    apply();
    ASSERT_TRUE(readClientFile("macros.txt", after));
    EXPECT_EQ(after.substr(0, after.find("########")), "F1 0 0 0\nSay hi!\nSalute \nWalk NE\nBow \n");
}

TEST_F(MacroTab, TenActionsShowNoEmptyRow)
{
    cancel();
    KeyMacro m;
    m.actionCount = kMacroActions;
    for (MacroAction& a : m.actions) a = MacroAction{macro::Bow, 0, ""};
    ReplaceMacros({m});
    open();
    tab(OptionsGump::kMacroTab);
    EXPECT_EQ(rowActions(), std::vector<int>(10, macro::Bow));
}

// ---- the filter tab

class FilterTab : public OptionsTest {
public:
    CUnicodeEditListGump* words() const { return window->wordList; }
    static std::vector<std::u16string> lines(CUnicodeEditListGump* list)
    {
        std::vector<std::u16string> out;
        for (EditListNode* n = list->first; n; n = n->next) out.emplace_back(CUnicodeEditListGump::lineOf(n)->GetText());
        return out;
    }
    CUnicodeInputControlGump* lastWordLine() const { return CUnicodeEditListGump::lineOf(words()->last); }
    void typeInto(CGump* field, const std::string& text)
    {
        clickOn(field);
        type(text);
    }
    void clearField(CInputControlGump* f)
    {
        clickOn(f, 100);
        while (f->GetText()[0]) typeChar(8);
    }
};

TEST_F(FilterTab, TheListsAreSavedAndReadBack)
{
    CApp& app = theApp();
    std::string longest(29, 'n');
    app.ignored.clear();
    for (const char* name : {"Grumbler", longest.c_str()}) {
        CApp::Ignored e;
        std::strncpy(e.name, name, sizeof e.name - 1);
        e.serial = static_cast<uint32_t>(0x100 + app.ignored.size());
        app.ignored.push_back(e);
    }
    app.obscenities = {u"darn"};
    start();
    open();
    tab(OptionsGump::kFilterTab);
    EXPECT_EQ(window->ignoreList->count, 3) << "the entries and (new)";
    EXPECT_EQ(window->wordList->page, OptionsGump::kHiddenPage);

    // The reveal button gives way to the word list, which stays shown across tabs.
    clickAt(130, 150);
    EXPECT_EQ(window->wordList->page, OptionsGump::kFilterPage);
    EXPECT_EQ(window->revealButton->page, OptionsGump::kHiddenPage);
    EXPECT_EQ(window->wordListCaption->page, OptionsGump::kHiddenPage);
    tab(0);
    tab(OptionsGump::kFilterTab);
    EXPECT_EQ(window->wordList->page, OptionsGump::kFilterPage);

    typeInto(lastWordLine(), "heck");
    typeInto(lastWordLine(), std::string(35, 'z'));  // the line holds 30, the list keeps 29
    EXPECT_EQ(lines(words()), (std::vector<std::u16string>{u"darn", u"heck", std::u16string(30, u'z'), u""}));
    EXPECT_EQ(app.obscenities.size(), 1u) << "nothing before Apply";

    apply();
    app.obscenities.clear();
    app.ignored.clear();
    CApp::LoadLists();
    EXPECT_EQ(app.obscenities, (std::vector<std::u16string>{u"darn", u"heck", std::u16string(29, u'z')}));
    ASSERT_EQ(app.ignored.size(), 2u) << "(new) is no one";
    EXPECT_STREQ(app.ignored[0].name, "Grumbler");
    EXPECT_EQ(app.ignored[0].serial, 0x100u);
    EXPECT_EQ(std::string(app.ignored[1].name), longest);
    EXPECT_EQ(app.ignored[1].serial, 0x101u);
}

TEST_F(FilterTab, AFullIgnoreListKeepsEveryEntry)
{
    CApp& app = theApp();
    app.ignored.clear();
    for (int i = 0; i < CApp::kMaxIgnored; ++i) {
        CApp::Ignored e;
        std::snprintf(e.name, sizeof e.name, "Person %d", i);
        e.serial = static_cast<uint32_t>(i + 1);
        app.ignored.push_back(e);
    }
    start();
    open();
    apply();
    app.ignored.clear();
    CApp::LoadLists();
    ASSERT_EQ(app.ignored.size(), static_cast<size_t>(CApp::kMaxIgnored));
    EXPECT_STREQ(app.ignored.back().name, "Person 19");
}

TEST_F(FilterTab, ThePasswordLockAndTheChangeOfPassword)
{
    config().FilterPWOn = true;
    config().FilterPassword = "secret";
    start();
    open();
    tab(OptionsGump::kFilterTab);
    EXPECT_EQ(window->page, OptionsGump::kFilterLockPage) << "only the lock until the password is given";
    CGump* ignore = window->ignoreList;
    int ix = 5, iy = 5;
    ignore->GumpToScreenCoords(ix, iy);
    EXPECT_NE(CGumpManager::GetGumpAt(ix, iy, nullptr, false), ignore);

    typeInto(window->filterPasswordEntry, "wrong");
    clickOn(window->unlockButton);
    EXPECT_EQ(modalText(), "Password incorrect!");
    closeModal();
    EXPECT_EQ(window->page, OptionsGump::kFilterLockPage);
    clearField(window->filterPasswordEntry);
    type("secret");
    clickOn(window->unlockButton);
    EXPECT_EQ(modalBox(), nullptr);
    EXPECT_EQ(window->page, OptionsGump::kFilterPage);

    // A new password typed twice, differently: refused.
    clickOn(window->changePasswordButton);
    EXPECT_EQ(window->page, OptionsGump::kNewPasswordPage);
    typeInto(window->newPasswordEntry, "fresh");
    typeInto(window->repeatPasswordEntry, "frish");
    clickOn(window->confirmPasswordButton);
    EXPECT_EQ(modalText(), "Passwords did not match!");
    closeModal();
    EXPECT_EQ(window->page, OptionsGump::kNewPasswordPage);
    clearField(window->repeatPasswordEntry);
    type("fresh");
    clickOn(window->confirmPasswordButton);
    EXPECT_EQ(window->page, OptionsGump::kFilterPage);
    EXPECT_EQ(config().FilterPassword, "secret") << "kept by the window until Apply";
    cancel();
    EXPECT_EQ(config().FilterPassword, "secret") << "Cancel forgets it";

    open();
    tab(OptionsGump::kFilterTab);
    typeInto(window->filterPasswordEntry, "secret");
    clickOn(window->unlockButton);
    clickOn(window->changePasswordButton);
    EXPECT_STREQ(window->newPasswordEntry->GetText(), "") << "emptied for each change";
    typeInto(window->newPasswordEntry, "fresh");
    typeInto(window->repeatPasswordEntry, "fresh");
    clickOn(window->confirmPasswordButton);
    clickOn(window->passwordLockBox);
    apply();
    EXPECT_EQ(config().FilterPassword, "fresh");
    EXPECT_FALSE(config().FilterPWOn);
    EXPECT_EQ(cfgValue("FilterPWOn"), "off");
}

TEST_F(FilterTab, DefaultsTurnTheFilterOffAndEmptyTheWords)
{
    config().ObscenityFilter = true;
    config().FilterPWOn = false;
    theApp().obscenities = {u"darn", u"drat"};
    start();
    open();
    tab(OptionsGump::kFilterTab);
    ASSERT_EQ(window->obscenityBox->state, 1);
    const int ignoreLines = window->ignoreList->count;
    defaults();
    EXPECT_EQ(window->obscenityBox->state, 0);
    EXPECT_EQ(lines(words()), (std::vector<std::u16string>{u""}));
    EXPECT_EQ(window->ignoreList->count, ignoreLines) << "the ignore list stays";
    cancel();
    EXPECT_TRUE(config().ObscenityFilter);
    EXPECT_EQ(theApp().obscenities.size(), 2u);
    open();
    tab(OptionsGump::kFilterTab);
    defaults();
    apply();
    EXPECT_FALSE(config().ObscenityFilter);
    EXPECT_TRUE(theApp().obscenities.empty());
}

}  // namespace
