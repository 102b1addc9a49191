// The macro editor rows: a list filled from a macro keeps one empty row at its end (up to ten
// rows), a row set to "(NONE)" is removed with the rows below moving up (a full list left with one
// empty row at its end), an action change rebuilds the argument field, the lists' entries, and
// scrolling.
#include "gump/controls/button_gump.h"
#include "gump/controls/list_box.h"
#include "gump/core/gump_manager.h"
#include "gump/desktop/macro_editor.h"
#include "gump/desktop/macro_fields.h"
#include "gump/desktop/macros.h"
#include "gump/text/input_control.h"

#include "base/report.h"

#include <gtest/gtest.h>

namespace {

class Parent : public CGump {
public:
    Parent() : CGump(0, 0, nullptr, nullptr, 0, 400, 400) {}
    void OnChildChanged(CGump*) override { ++changes; }
    int changes = 0;
};

class MacroEditor : public testing::Test {
protected:
    Parent* parent = nullptr;
    CMacroListGump* list = nullptr;

    void SetUp() override
    {
        ZQReport::start();
        CGumpManager::startup();
        parent = new Parent();
        CGumpManager::AddGump(parent);
        list = new CMacroListGump(10, 10, 300, 150, 0, kMacroListRows);
        CGumpManager::AddGump(list, parent);
    }
    void TearDown() override
    {
        CGumpManager::shutdown();
        macroFieldHooks() = MacroFieldHooks{};
    }

    // The options window's filling: a row per action, then one empty row.
    void fill(const std::vector<MacroAction>& actions)
    {
        for (const MacroAction& a : actions)
            list->AddCommand(a.kind, a.argument, a.text.empty() ? nullptr : a.text.c_str(), 4, CMacroListGump::kFirstRowY);
        list->AddCommand(0, 0, nullptr, 4, CMacroListGump::kFirstRowY);
    }
    static void choose(CMacroCmdGump* row, CGump* field, int number, const char* label)
    {
        SetMacroField(field, number, label);
        row->OnChildChanged(field);
    }
    std::vector<int> actions() const
    {
        std::vector<int> out;
        for (CMacroCmdGump* r : list->rows()) out.push_back(MacroFieldNumber(r->actionField));
        return out;
    }
};

TEST_F(MacroEditor, RowsAreFilledAndSpaced)
{
    fill({{macro::Say, 0, "hello"}, {macro::Walk, 3, ""}, {macro::Bow, 0, ""}});
    std::vector<CMacroCmdGump*> rows = list->rows();
    ASSERT_EQ(rows.size(), 4u);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->y, 14 + 26 * static_cast<int>(i));
    EXPECT_EQ(MacroFieldText(rows[0]->textField), "hello");
    EXPECT_EQ(rows[0]->argumentField, nullptr);
    EXPECT_EQ(MacroFieldNumber(rows[1]->argumentField), 3);
    EXPECT_EQ(MacroFieldText(rows[1]->argumentField), "E (bottomright)");
    EXPECT_EQ(rows[2]->argumentField, nullptr);
    EXPECT_EQ(rows[2]->textField, nullptr);
    EXPECT_EQ(MacroFieldNumber(rows[3]->actionField), 0);
    EXPECT_TRUE(list->downButton->visible) << "more than one row";
    EXPECT_FALSE(list->rows()[3]->visible == 0 && list->rows()[3]->y + 26 <= 150);
}

TEST_F(MacroEditor, SettingTheLastRowAddsAnEmptyRowUpToTen)
{
    fill({});
    for (int i = 0; i < 12; ++i) {
        CMacroCmdGump* last = list->rows().back();
        choose(last, last->actionField, macro::Bow, "Bow");
    }
    std::vector<int> a = actions();
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a.back(), macro::Bow) << "ten rows: no empty row is added";
    EXPECT_GE(parent->changes, 12);
}

TEST_F(MacroEditor, NoneRemovesTheRowAndTheRowsBelowMoveUp)
{
    fill({{macro::Say, 0, "a"}, {macro::Bow, 0, ""}, {macro::Salute, 0, ""}});
    CMacroCmdGump* first = list->rows()[0];
    choose(first, first->actionField, kMacroNoneId, "(NONE)");
    EXPECT_EQ(actions(), (std::vector<int>{macro::Bow, macro::Salute, 0}));
    std::vector<CMacroCmdGump*> rows = list->rows();
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->y, 14 + 26 * static_cast<int>(i));

    // Removing a row of a full list makes room for an empty row again.
    list->RemoveCommand(list->rows().back());
    EXPECT_EQ(actions(), (std::vector<int>{macro::Bow, macro::Salute, 0})) << "the removed empty row is replaced";
}

// A full list (ten rows) that loses a row gets its empty row back only when it had none: after ten
// actions one empty row follows the nine left; after nine actions and the empty row, the empty row
// that is still there stays the only one. A tenth row that keeps an unknown action's line is a step
// like an action: the list had no empty row, and gets one after it.
TEST_F(MacroEditor, ARowRemovedFromATenRowListLeavesOneEmptyRowAtItsEnd)
{
    const int S = macro::Say, B = macro::Bow, T = macro::Salute;
    enum class Tenth { Empty, Set, Kept };
    struct Case {
        const char* what;
        Tenth tenth;
        std::vector<int> after;
    } cases[] = {
        {"ten actions", Tenth::Set, {S, B, B, B, B, B, B, T, B, 0}},
        {"nine actions and the empty row", Tenth::Empty, {S, B, B, B, B, B, B, T, 0}},
        {"nine actions and an unknown action's line", Tenth::Kept, {S, B, B, B, B, B, B, T, 0, 0}},
    };
    for (const Case& c : cases) {
        for (CMacroCmdGump* r : list->rows()) delete r;
        std::vector<MacroAction> nine(9, MacroAction{macro::Bow, 0, ""});
        nine.front() = MacroAction{macro::Say, 0, "a"};
        nine.back() = MacroAction{macro::Salute, 0, ""};
        if (c.tenth == Tenth::Kept) {
            for (const MacroAction& a : nine)
                list->AddCommand(a.kind, a.argument, a.text.empty() ? nullptr : a.text.c_str(), 4, CMacroListGump::kFirstRowY);
            list->AddCommand(0, 0, "Jump high", 4, CMacroListGump::kFirstRowY);
        } else {
            fill(nine);
        }
        ASSERT_EQ(list->rows().size(), 10u) << c.what;
        if (c.tenth == Tenth::Set) {
            CMacroCmdGump* last = list->rows().back();
            choose(last, last->actionField, macro::Bow, "Bow");
            ASSERT_EQ(list->rows().size(), 10u) << c.what << ": ten rows take no empty row";
        }
        CMacroCmdGump* third = list->rows()[2];
        choose(third, third->actionField, kMacroNoneId, "(NONE)");
        EXPECT_EQ(actions(), c.after) << c.what;
        std::vector<CMacroCmdGump*> rows = list->rows();
        for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i]->y, 14 + 26 * static_cast<int>(i)) << c.what;
        if (c.tenth == Tenth::Kept && rows.size() == 10u) {
            EXPECT_EQ(rows[8]->keptLine, "Jump high") << "the kept line moved up with its row";
            EXPECT_EQ(rows[9]->keptLine, "") << "the new empty row";
        }
    }
}

TEST_F(MacroEditor, ChangingTheActionRebuildsTheArgument)
{
    fill({{macro::Walk, 5, ""}});
    CMacroCmdGump* row = list->rows()[0];
    ASSERT_TRUE(row->argumentField);
    choose(row, row->actionField, macro::Say, "Say");
    EXPECT_EQ(row->argumentField, nullptr);
    ASSERT_TRUE(row->textField);
    EXPECT_EQ(MacroFieldText(row->textField), "");
    choose(row, row->actionField, macro::Open, "Open");
    ASSERT_TRUE(row->argumentField);
    EXPECT_EQ(MacroFieldText(row->argumentField), "Configuration");
    // A Command read from a file shows its name and a text field.
    list->AddCommand(macro::Command, 0, nullptr, 4, CMacroListGump::kFirstRowY);
    CMacroCmdGump* command = list->rows().back();
    EXPECT_EQ(MacroFieldText(command->actionField), "Command");
    EXPECT_TRUE(command->textField);
}

TEST_F(MacroEditor, ListEntries)
{
    std::vector<MacroChoice> a = MacroActionChoices();
    ASSERT_EQ(a.size(), 31u) << "thirty actions and (NONE)";
    for (const MacroChoice& c : a) EXPECT_NE(c.id, macro::Command);
    EXPECT_EQ(a.back().id, kMacroNoneId);
    EXPECT_EQ(MacroArgumentChoices(macro::Open).size(), 10u);
    std::vector<MacroChoice> m = MacroArgumentChoices(macro::Minimize);
    ASSERT_EQ(m.size(), 9u);
    for (const MacroChoice& c : m) EXPECT_NE(c.label, "Overview");
    EXPECT_EQ(MacroArgumentChoices(macro::ArmDisarm)[0].label, "Left Hand");
    EXPECT_TRUE(MacroArgumentChoices(macro::Bow).empty());
}

TEST_F(MacroEditor, Scrolling)
{
    std::vector<MacroAction> many(8, MacroAction{macro::Bow, 0, ""});
    fill(many);  // nine rows in a list of 150 pixels: rows from y 144 on are hidden
    std::vector<CMacroCmdGump*> rows = list->rows();
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_FALSE(rows.back()->visible);
    CMacroListGump::ScrollDownButton(list);
    EXPECT_EQ(rows[0]->y, 14 - 26);
    EXPECT_FALSE(rows[0]->visible);
    EXPECT_TRUE(list->upButton->visible);
    CMacroListGump::ScrollUpButton(list);
    EXPECT_EQ(rows[0]->y, 14);
    EXPECT_FALSE(list->upButton->visible) << "back at the top";
}

// With the real controls the fields are text input controls, and a press on the action field opens
// its pop-up list under it; releasing on an entry sets the action and rebuilds the row.
TEST_F(MacroEditor, WithTheRealControlsTheActionListPicksTheAction)
{
    InstallMacroEditorFields();
    fill({{macro::Walk, 5, ""}});
    CMacroCmdGump* row = list->rows()[0];
    CInputControlGump* action = dynamic_cast<CInputControlGump*>(row->actionField);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->number, macro::Walk);
    ASSERT_NE(dynamic_cast<CInputControlGump*>(row->argumentField), nullptr);
    EXPECT_EQ(MacroFieldText(row->argumentField), "S (bottomleft)");

    row->OnChildListRequest(action);
    CListBoxControlGump* box = nullptr;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (auto* b = dynamic_cast<CListBoxControlGump*>(g)) box = b;
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ownerField, action);
    std::vector<MacroChoice> choices = MacroActionChoices();
    ASSERT_EQ(box->count, static_cast<int>(choices.size()));
    int say = -1;
    for (int i = 0; i < box->count; ++i)
        if (box->ids[i] == macro::Say) say = i;
    ASSERT_GE(say, 0);
    box->selected = say;
    box->OnLButtonUp(0, 0);  // picks the marked entry and closes
    EXPECT_EQ(MacroFieldNumber(row->actionField), macro::Say);
    EXPECT_EQ(row->argumentField, nullptr) << "Say takes a text";
    ASSERT_NE(dynamic_cast<CInputControlGump*>(row->textField), nullptr);
    EXPECT_EQ(list->rows().size(), 2u) << "the empty row is still the last";
}

}  // namespace
