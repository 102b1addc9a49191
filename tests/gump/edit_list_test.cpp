// The edit lists: the mobile list's layout, picking mobiles into its "(new)" entry, deleting the
// selected line, the selection's hue and its commit when the focus goes, scrolling with the arrows,
// dragging the window by the list; the UTF-16 list's typed lines, the new last entry, removal of an
// emptied line with the caret moved to the line above, Tab, and 8-bit lines widened unit by unit.
#include "input_fixture.h"

#include "gump/controls/edit_list.h"
#include "net/builders.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>

namespace gumptest {
namespace {

constexpr int32_t kMobileArt = 2433;   // 160 x 110; + 1 the filled rows
constexpr int32_t kWordArt = 2431;     // 160 x 130; - 1 the filled rows

// startLists() has to run before mobileList() or wordList(), since both add their list to window,
// which is null until then. The gumps are handed to CGumpManager and the fixture deletes none of
// them.
class EditListTest : public InputControlsTest {
public:
    RecordingParent* window = nullptr;

    void startLists()
    {
        addControlArt({{kMobileArt, {160, 110}}, {kMobileArt + 1, {160, 110}}, {kWordArt, {160, 130}},
                       {kWordArt - 1, {160, 130}}});
        startControls();
        window = new RecordingParent(100, 100, 300, 200);
        window->closable = false;
        CGumpManager::AddGump(window);
    }
    CEditListGump* mobileList(int maximum)
    {
        auto* list = new CEditListGump(20, 20, 0, 0, kMobileArt, maximum);
        CGumpManager::AddGump(list, window);
        return list;
    }
    CUnicodeEditListGump* wordList(int maximum)
    {
        auto* list = new CUnicodeEditListGump(20, 20, 0, 0, kWordArt, maximum, 30);
        CGumpManager::AddGump(list, window);
        return list;
    }
    // Walks index steps from the head and leaves it to the list's own lineOf to give the control,
    // so one helper serves both kinds of list. Past the end the walk stops with a null node, which
    // goes to lineOf, so callers keep index below list->count.
    template <class List>
    static auto* line(List* list, int index)
    {
        EditListNode* n = list->first;
        for (int i = 0; i < index && n; ++i) n = n->next;
        return List::lineOf(n);
    }
    // After the pair the clock passes the double click time, so that a following click cannot be
    // joined to this one, and update() runs with that time gone by.
    void doubleClickOn(CGump* g)
    {
        int sx = 2, sy = 3;
        g->GumpToScreenCoords(sx, sy);
        click(sx, sy);
        clock.advance(50);
        click(sx, sy);
        clock.advance(platform::doubleClickTime() + 1);
        update();
    }
    // Hands the pick straight to the installed callback in place of a click in the world, so the
    // double click on the entry must come first. ASSERT_TRUE leaves only this helper when there is
    // no callback; the calling test goes on with the failure recorded.
    void pickMobile(uint32_t serial)
    {
        TargetPick pick;
        pick.kind = TargetPick::WorldObject;
        pick.serial = serial;
        pick.isMobile = true;
        ASSERT_TRUE(theApp().targetCallback);
        theApp().targetCallback(&pick);
    }
    int listChanges() const
    {
        return static_cast<int>(std::count(window->calls.begin(), window->calls.end(), "changed"));
    }
};

// The first five rows stand at fixed heights and the later ones at 3 + 17 x index: 3 + 17 x 5 = 88
// and 3 + 17 x 6 = 105, while the same sum for index 4 would give 71, not 73. The row at 88 still
// ends inside the 110 rows; the one at 105 does not, so it is hidden and the down arrow appears.
TEST_F(EditListTest, TheMobileListPlacesItsFirstFiveLinesAt3_20_38_55And73)
{
    startLists();
    CEditListGump* list = mobileList(20);
    EXPECT_TRUE(list->IsEditListGump());
    EXPECT_EQ(list->width, 160);
    EXPECT_EQ(list->upButton->x, 160 - 14);
    EXPECT_EQ(list->downButton->y, 110 - 20);
    EXPECT_EQ(list->downButton->visible, 0);
    for (int i = 0; i < 7; ++i) list->AddLine(i == 6 ? "(new)" : ("line " + std::to_string(i)).c_str(), 10 + i);
    std::vector<int> ys, shown;
    for (EditListNode* n = list->first; n; n = n->next) {
        ys.push_back(n->line->y);
        shown.push_back(n->line->visible);
    }
    EXPECT_EQ(ys, (std::vector<int>{3, 20, 38, 55, 73, 88, 105}));
    EXPECT_EQ(shown, (std::vector<int>{1, 1, 1, 1, 1, 1, 0})) << "the last one passes the list's 110 rows";
    EXPECT_EQ(list->downButton->visible, 1);
    CInputControlGump* first = line(list, 0);
    EXPECT_EQ(first->x, 10);
    EXPECT_EQ(first->width, 136);
    EXPECT_EQ(first->editable, 0);
    EXPECT_EQ(first->mobileTarget, 1);
    EXPECT_EQ(first->number, 10);
    EXPECT_EQ(first->maximum, 29);
    // The filled rows' art reaches 17 x 7 + 9 rows: the whole list.
    EXPECT_EQ(pixel(list, 5, 109), artColour(kMobileArt + 1));
}

// With three lines the filled part covers 17 x 3 + 9 = 60 rows, so row 59 is its last and row 60
// shows the plain art. Column 155 is read because the lines end at 10 + 136 = 146.
TEST_F(EditListTest, TheFilledRowsArtEndsBelowTheLastLine)
{
    startLists();
    CEditListGump* list = mobileList(20);
    EXPECT_EQ(pixel(list, 5, 5), artColour(kMobileArt)) << "no lines: the art alone";
    for (int i = 0; i < 3; ++i) list->AddLine("x", 0);
    EXPECT_EQ(pixel(list, 155, 17 * 3 + 9 - 1), artColour(kMobileArt + 1));
    EXPECT_EQ(pixel(list, 155, 17 * 3 + 9), artColour(kMobileArt));
}

TEST_F(EditListTest, PickingAMobileIntoTheNewEntryAppendsAnotherWhileBelowTheMaximum)
{
    startLists();
    CEditListGump* list = mobileList(3);
    list->AddLine("(new)", 0);
    // Each round takes the entry that is last at that time. The count goes 1, 2, 3 and then stays,
    // because the third pick finds the list at its maximum; a pick reports one change whether or
    // not an entry is appended.
    for (uint32_t serial : {0x51u, 0x52u, 0x53u}) {
        doubleClickOn(line(list, list->count - 1));
        pickMobile(serial);
    }
    ASSERT_EQ(list->count, 3);
    EXPECT_STREQ(line(list, 0)->GetText(), "(mobile)");
    EXPECT_EQ(line(list, 0)->number, 0x51);
    EXPECT_EQ(line(list, 1)->number, 0x52);
    EXPECT_STREQ(line(list, 2)->GetText(), "(mobile)") << "at the maximum the filled entry stays last";
    EXPECT_EQ(line(list, 2)->number, 0x53);
    EXPECT_EQ(listChanges(), 3);
}

TEST_F(EditListTest, DeleteRemovesTheSelectedMobileLineButNeverTheNewEntry)
{
    startLists();
    CEditListGump* list = mobileList(20);
    list->AddLine("Bob", 1);
    list->AddLine("Ann", 2);
    list->AddLine("(new)", 0);
    CInputControlGump* bob = line(list, 0);
    uint16_t plain = pixel(bob, 4, 4);
    clickOn(bob);
    EXPECT_EQ(list->selected, list->first);
    EXPECT_EQ(bob->hue, 88);
    EXPECT_NE(pixel(bob, 4, 4), plain) << "drawn in the selection's hue";
    EXPECT_EQ(CGumpManager::focusGump(), list);
    // The key reaches the list, because mobile lines are not editable and leave it the focus. The
    // lines below are shifted by 17 and not laid out again: the second remaining line comes to 38
    // - 17 = 21, although a fresh second line would stand at 20.
    key(platform::vk::Delete);
    EXPECT_STREQ(line(list, 0)->GetText(), "Ann");
    EXPECT_EQ(line(list, 0)->y, 20 - 17) << "moved up by the row art's height + 1";
    EXPECT_EQ(line(list, 1)->y, 38 - 17);
    EXPECT_EQ(list->count, 2);
    EXPECT_EQ(window->calls.back(), "changed");

    clickOn(line(list, 1));
    key(platform::vk::Delete);
    EXPECT_EQ(list->count, 2) << "the (new) entry stays";
}

TEST_F(EditListTest, LosingTheFocusGivesTheSelectedLineItsHueBack)
{
    startLists();
    CEditListGump* list = mobileList(20);
    list->AddLine("Bob", 1);
    list->AddLine("(new)", 0);
    clickOn(line(list, 0));
    EXPECT_EQ(line(list, 0)->hue, 88);
    clickOn(line(list, 1));
    EXPECT_EQ(line(list, 0)->hue, 902) << "the press on another line moves the highlight";
    EXPECT_EQ(line(list, 1)->hue, 88);
    CGumpManager::SetFocusGump(window);
    EXPECT_EQ(line(list, 1)->hue, 902);
    EXPECT_EQ(list->selected, nullptr);
}

TEST_F(EditListTest, TheArrowsScrollTheLinesByARow)
{
    startLists();
    CEditListGump* list = mobileList(20);
    for (int i = 0; i < 8; ++i) list->AddLine("x", i);
    EXPECT_EQ(list->upButton->visible, 0);
    clickOn(list->downButton);
    EXPECT_EQ(list->firstShownIndex, 1);
    EXPECT_EQ(list->firstShownNode, list->first->next);
    EXPECT_EQ(line(list, 0)->y, 3 - 17);
    EXPECT_EQ(line(list, 0)->visible, 0);
    EXPECT_EQ(line(list, 6)->y, 105 - 17);
    EXPECT_EQ(line(list, 6)->visible, 1);
    EXPECT_EQ(list->upButton->visible, 1);
    clickOn(list->upButton);
    EXPECT_EQ(list->firstShownIndex, 0);
    EXPECT_EQ(line(list, 0)->y, 3);
    EXPECT_EQ(line(list, 0)->visible, 1);
    EXPECT_EQ(list->upButton->visible, 0);
    // Eight lines need seven clicks to bring index 7 to the top; the three that follow must change
    // nothing.
    for (int i = 0; i < 10; ++i) clickOn(list->downButton);
    EXPECT_EQ(list->firstShownIndex, 7) << "down to the last entry, no further";
    EXPECT_EQ(list->downButton->visible, 0);
}

TEST_F(EditListTest, DraggingTheListMovesItsWindow)
{
    startLists();
    CEditListGump* list = mobileList(20);
    // Column 155 is right of the lines, so the press meets the list itself. The list takes the
    // capture and moves its window by the mouse's way, 10 and 6.
    int sx = 155, sy = 50;
    list->GumpToScreenCoords(sx, sy);
    press(sx, sy);
    EXPECT_EQ(capture(), list);
    moveTo(sx + 10, sy + 6);
    update();
    EXPECT_EQ(window->x, 110);
    EXPECT_EQ(window->y, 106);
    EXPECT_TRUE(list->clicks.dragging());
    EXPECT_EQ(list->clicks.clicks(), 0) << "a drag is no click";
    release(sx + 10, sy + 6);
    EXPECT_EQ(capture(), nullptr);
    // The right button is passed on to the window, with 0,0 in place of the list's own 3,3.
    list->OnRButtonUp(3, 3);
    EXPECT_EQ(window->calls.back(), "rbutton 0,0");
}

// ---- the UTF-16 list

TEST_F(EditListTest, TypingIntoTheLastEntryStartsANewOneUpToTheMaximum)
{
    startLists();
    CUnicodeEditListGump* list = wordList(3);
    EXPECT_TRUE(list->IsUnicodeEditListGump());
    list->AddLine(u"", 0);
    EXPECT_EQ(line(list, 0)->y, 7);
    EXPECT_EQ(line(list, 0)->editable, 1);
    clickOn(line(list, 0));
    EXPECT_EQ(CGumpManager::focusGump(), line(list, 0)) << "an editable line takes the focus from the list";
    EXPECT_EQ(list->selected, nullptr) << "and the list's highlight goes with the list's focus";
    // Only the first letter turns the empty last entry into a filled one and adds the next; the b
    // finds its line no longer last. Six letters in all give six reports, so an added entry is not
    // reported on its own.
    type("ab");
    ASSERT_EQ(list->count, 2);
    EXPECT_EQ(line(list, 1)->y, 36);
    EXPECT_EQ(std::u16string(line(list, 1)->GetText()), u"");
    clickOn(line(list, 1));
    type("cd");
    clickOn(line(list, 2));
    type("ef");
    EXPECT_EQ(list->count, 3) << "at the maximum no new entry";
    EXPECT_EQ(std::u16string(line(list, 2)->GetText()), u"ef");
    EXPECT_EQ(listChanges(), 6);
}

TEST_F(EditListTest, ClearingAMiddleLineRemovesItAndPutsTheCaretAtTheEndOfTheLineAbove)
{
    startLists();
    CUnicodeEditListGump* list = wordList(10);
    list->AddLine(u"abc", 0);
    list->AddLine(u"de", 0);
    list->AddLine(u"fg", 0);
    list->AddLine(u"", 0);
    // The press at 60 has to leave the caret behind the text, or the two backspaces would not
    // empty the line. The backspace that takes the last letter removes the line, so the focus has
    // to move to one that stays.
    clickOn(line(list, 1), 60);
    ASSERT_EQ(CGumpManager::focusGump(), line(list, 1));
    typeChar(8);
    typeChar(8);
    EXPECT_EQ(list->count, 3);
    EXPECT_EQ(std::u16string(line(list, 0)->GetText()), u"abc");
    EXPECT_EQ(std::u16string(line(list, 1)->GetText()), u"fg");
    EXPECT_EQ(line(list, 1)->y, 36) << "moved up a row";
    EXPECT_EQ(CGumpManager::focusGump(), line(list, 0));
    EXPECT_EQ(line(list, 0)->caret, 3);

    // The first line emptied: the focus goes to the line after it.
    clickOn(line(list, 0), 60);
    typeChar(8);
    typeChar(8);
    typeChar(8);
    EXPECT_EQ(list->count, 2);
    EXPECT_EQ(CGumpManager::focusGump(), line(list, 0));
    EXPECT_EQ(std::u16string(line(list, 0)->GetText()), u"fg");
    EXPECT_EQ(line(list, 0)->caret, 2);
    EXPECT_EQ(line(list, 0)->y, 7);
}

TEST_F(EditListTest, TabMovesToTheNextLineAndScrollsItIntoView)
{
    startLists();
    CUnicodeEditListGump* list = wordList(10);
    for (const char16_t* t : {u"a", u"b", u"c", u"d", u"e", u""}) list->AddLine(t, 0);
    EXPECT_EQ(line(list, 4)->y, 123);
    EXPECT_EQ(line(list, 4)->visible, 0) << "7 <= y and y + 29 <= 130 only to the fourth line";
    clickOn(line(list, 3));
    // Rows are 29 apart, so the fifth line starts at 7 + 29 x 4 = 123 and would end at 152.
    // Scrolling by one row puts it at 94, ending at 123, inside the 130 rows.
    typeChar(9);
    EXPECT_EQ(CGumpManager::focusGump(), line(list, 4));
    EXPECT_EQ(list->firstShownIndex, 1);
    EXPECT_EQ(line(list, 4)->y, 94);
    EXPECT_EQ(line(list, 4)->visible, 1);
}

TEST_F(EditListTest, LinesAreCutToTheirBufferAndNarrowTextIsWidenedByteForByte)
{
    startLists();
    CUnicodeEditListGump* words = wordList(10);
    // A signed char extended to 16 bits would turn 0xE9 into 0xFFE9; the widening has to go
    // through the unsigned byte to give U+00E9.
    words->AddLineNarrow("caf\xE9 \xFF", 3);
    EXPECT_EQ(std::u16string(line(words, 0)->GetText()), u"caf\u00E9 \u00FF");
    EXPECT_EQ(line(words, 0)->number, 3);
    // The two lists cut at different lengths, 181 units here and 183 bytes for a mobile line.
    // Longer text is shortened, not refused.
    words->AddLineNarrow(std::string(2000, 'z').c_str(), 0);
    EXPECT_EQ(std::u16string(line(words, 1)->GetText()).size(), 181u);
    CEditListGump* mobiles = mobileList(10);
    mobiles->AddLine(std::string(300, 'm').c_str(), 0);
    EXPECT_EQ(std::strlen(line(mobiles, 0)->GetText()), 183u);
}

}  // namespace
}  // namespace gumptest
