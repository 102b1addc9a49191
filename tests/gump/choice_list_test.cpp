// The choice lists picked from with the mouse as the mouse manager delivers it: the scroll list
// (hues, hover, arrows, thumb, choosing into a field, the shard-list form's choice, cancel and
// sorting, markers and caption), the panel, the pop-up list box and the drop-down list under a list
// field, with what their owners are told and the pixels the Parts fix.
#include "input_fixture.h"

#include "config/config.h"
#include "gump/controls/control_links.h"
#include "gump/controls/list_box.h"
#include "gump/controls/scroll_choice.h"
#include "gump/text/input_control.h"
#include "platform/window.h"

#include <cstring>

namespace gumptest {
namespace {

std::string rectText(const Rect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

constexpr int32_t kFrame = 5054;     // + 0..8: the scroll list's frame
constexpr int32_t kStrip = 2485;     // + 0..4: the list box's top, three middle pieces, bottom
constexpr int32_t kDropFrame = 5070; // + 0..8: the drop-down's frame
constexpr int kLine = 10;            // the test font's "Aq" height: a list line

class ChoiceTest : public InputControlsTest {
public:
    RecordingParent* owner = nullptr;
    CInputControlGump* field = nullptr;

    void startLists()
    {
        std::map<int32_t, std::pair<int, int>> extra;
        for (int i = 0; i < 9; ++i) extra[kFrame + i] = {4, 4};
        extra[kFrame + 4] = {8, 8};
        for (int i = 0; i < 9; ++i) extra[kDropFrame + i] = {3, 3};
        extra[kStrip] = {60, 5};
        for (int i = 1; i <= 3; ++i) extra[kStrip + i] = {60, 6};
        extra[kStrip + 4] = {60, 5};
        addControlArt(extra);
        startControls();
        owner = new RecordingParent(300, 300, 200, 100);
        CGumpManager::AddGump(owner);
        field = new CInputControlGump(kGivenSizeField, 10, 10, owner, 120, 20, kInputList, 16, 1, 0, false, false, false);
        CGumpManager::AddGump(field, owner);
    }
    // A scroll list of 200 x 150 at (20, 20) with the given entries (id 100 + i, text "Entry i").
    CScrollChoiceGump* scrollList(int entries, bool shardForm = false, CInputControlGump* target = nullptr,
                                  int width = 200)
    {
        auto* list = new CScrollChoiceGump(owner, kFrame, 20, 20, width, 150, target, shardForm, false);
        for (int i = 0; i < entries; ++i) list->AddItem(100 + i, ("Entry " + std::to_string(i)).c_str(), 0);
        list->Redraw();
        CGumpManager::AddGump(list);
        return list;
    }
    // A screen point on text line `line` of a list whose text starts at (left, top) of the list.
    static void linePoint(CGump* list, int left, int top, int line, int& sx, int& sy)
    {
        sx = left + 3;
        sy = top + line * kLine + 4;
        list->GumpToScreenCoords(sx, sy);
    }
    static uint16_t lineInk(CGump* list, int left, int top, int line)
    {
        return pixel(list, left + 1, top + line * kLine + 3);
    }
    // What the creator of a list box does (the macro rows' sequence): filled, drawn, shown, linked
    // at the top, owned by the field, given the capture and one drag at the mouse.
    void openListBox(CListBoxControlGump* box, int rows)
    {
        for (int i = 0; i < rows; ++i) box->AddItem(200 + i, ("Row " + std::to_string(i)).c_str());
        box->Redraw(-1);
        box->visible = 1;
        CGumpManager::AddGump(box);
        box->ownerField = field;
        MouseManager::SetCapture(box);
        int lx = mouseX, ly = mouseY;
        box->ScreenToGumpCoords(lx, ly);
        box->OnMouseDrag(lx, ly);
    }
    // The field opens a framed drop-down of 80 px at (320, 340) with three rows when it asks for
    // its list; `drop` is set then. (fx, fy) is a screen point on the field.
    void openDropDownOnRequest(CDropDownListBoxGump*& drop, int& fx, int& fy)
    {
        drop = nullptr;
        owner->onListRequest = [this, &drop](CGump*) {
            drop = new CDropDownListBoxGump(320, 340, kDropFrame, 80, 0, owner, 1, 0, 0);
            openListBox(drop, 3);
        };
        fx = 5, fy = 5;
        field->GumpToScreenCoords(fx, fy);
    }
    // The same, and a click on the field that opens it; null when it did not open.
    CDropDownListBoxGump* clickOpenDropDown()
    {
        CDropDownListBoxGump* drop = nullptr;
        int fx = 0, fy = 0;
        openDropDownOnRequest(drop, fx, fy);
        press(fx, fy);
        release(fx, fy);
        return drop;
    }
};

TEST_F(ChoiceTest, TheScrollListDrawsEntriesInTheirHuesAndTheHoveredOneIn53)
{
    startLists();
    auto* list = new CScrollChoiceGump(owner, kFrame, 20, 20, 200, 150, nullptr, false, false);
    list->AddItem(1, "zero", 0);
    list->AddItem(2, "nine-oh-two", 902);
    list->AddItem(3, "fifty-three", 53);
    list->AddItem(4, "again zero", 0);
    list->entries.SetCaption("Pick one");
    list->Redraw();
    CGumpManager::AddGump(list);
    EXPECT_TRUE(list->IsGameAreaRelative());
    EXPECT_EQ(rectText(list->textRect), "20,10,180,120");
    EXPECT_EQ(pixel(list, 0, 0), artColour(kFrame));
    EXPECT_EQ(pixel(list, 179, 149), artColour(kFrame + 8)) << "the frame stops 20 pixels short of the right edge";
    EXPECT_EQ(pixel(list, 181, 20 + 1), artColour(257)) << "the track's top piece below the up arrow";
    EXPECT_EQ(pixel(list, 181, 130 - 1), artColour(255)) << "its bottom piece ends at the track's bottom";

    uint16_t zero = lineInk(list, 20, 10, 0);
    EXPECT_EQ(lineInk(list, 20, 10, 1), zero) << "hue 0 is drawn as 902";
    uint16_t fiftyThree = lineInk(list, 20, 10, 2);
    EXPECT_NE(fiftyThree, zero);
    // The caption, wrapped from (28, height - 88) in font 6.
    EXPECT_NE(pixel(list, 29, 150 - 88 + 1), artColour(kFrame + 4));

    int sx, sy;
    linePoint(list, 20, 10, 3, sx, sy);
    moveTo(sx, sy);
    update();
    EXPECT_EQ(list->hoveredEntry, 3);
    EXPECT_EQ(lineInk(list, 20, 10, 3), fiftyThree) << "the hovered entry in hue 53";
    moveTo(sx, 10 + 20 + 100);  // below the entries, inside the text rectangle
    update();
    EXPECT_EQ(list->hoveredEntry, -1);
    EXPECT_EQ(lineInk(list, 20, 10, 3), zero);
}

// The track ends where the down arrow begins, whatever the list's height: no piece of it runs on
// under the arrow and out below it (the demo's arrow is shorter than a middle piece, so a whole
// piece begun just above the bottom piece showed below the arrow).
TEST_F(ChoiceTest, TheTrackEndsAtTheDownArrowAtEveryHeight)
{
    startLists();
    const struct {
        int height;
        bool shardForm;
    } cases[] = {{150, false}, {157, false}, {173, false}, {166, false}, {200, true}, {316, true}, {229, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + (c.shardForm ? " (shard form)" : ""));
        auto* list = new CScrollChoiceGump(owner, kFrame, 20, 20, 200, c.height, nullptr, c.shardForm, false);
        list->Redraw();
        const int column = list->trackX, bottom = list->trackBottom;
        ASSERT_LT(bottom, list->height);
        EXPECT_EQ(pixel(list, column, bottom - 1), artColour(255)) << "the bottom piece ends the track";
        for (int row = bottom; row < list->height; ++row)
            EXPECT_NE(pixel(list, column, row), artColour(256)) << "a middle piece at row " << row;
        delete list;
    }
}

TEST_F(ChoiceTest, TheArrowsScrollUntilTheLastEntryIsTheFirstShown)
{
    startLists();
    CScrollChoiceGump* list = scrollList(5);
    // The down arrow at (track x - 1, track bottom) = (180, 130): pressed and held.
    int sx = 184, sy = 134;
    list->GumpToScreenCoords(sx, sy);
    press(sx, sy);
    EXPECT_EQ(list->firstShown, 1) << "once on the press";
    for (int i = 0; i < 20; ++i) update();
    EXPECT_EQ(list->firstShown, 4) << "never past the last entry";
    EXPECT_EQ(list->thumb->y, 22 + 4 * (118 - 22 + 1) / 5);
    release(sx, sy);
    // The up arrow at (180, 1).
    sx = 184, sy = 5;
    list->GumpToScreenCoords(sx, sy);
    click(sx, sy);
    EXPECT_EQ(list->firstShown, 3);
    EXPECT_NE(lineInk(list, 20, 10, 1), artColour(kFrame + 4)) << "entry 4 on the second line";
    EXPECT_EQ(lineInk(list, 20, 10, 2), artColour(kFrame + 4)) << "and nothing after it";
}

TEST_F(ChoiceTest, DraggingTheThumbToTheEndShowsTheLastEntryFirst)
{
    startLists();
    CScrollChoiceGump* list = scrollList(5);
    int sx = 184, sy = 22 + 3;
    list->GumpToScreenCoords(sx, sy);
    press(sx, sy);
    moveTo(sx, sy + 400);
    update();
    release(sx, sy + 400);
    EXPECT_EQ(list->thumb->y, 118);
    EXPECT_EQ(list->firstShown, 4) << "5 x 96 / 96 is capped at count - 1";
    list->OnThumbDrag(0, 0, list->thumb);  // a thumb as long as its track: no range
    EXPECT_EQ(list->firstShown, 0);
}

TEST_F(ChoiceTest, ChoosingPutsTheEntryIntoTheFieldAndClosesTheList)
{
    startLists();
    CScrollChoiceGump* list = scrollList(5, false, field);
    int sx, sy;
    // A press outside the text rectangle chooses nothing.
    sx = 5, sy = 5;
    list->GumpToScreenCoords(sx, sy);
    press(sx, sy);
    update();
    release(sx, sy);
    EXPECT_TRUE(GumpIsLinked(list));
    EXPECT_TRUE(owner->calls.empty());

    linePoint(list, 20, 10, 2, sx, sy);
    GumpWatch watch(list);
    press(sx, sy);
    EXPECT_TRUE(watch.alive()) << "nothing before the next update";
    update();
    EXPECT_FALSE(watch.alive());
    EXPECT_EQ(field->number, 102);
    EXPECT_STREQ(field->GetText(), "Entry 2");
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"changed", "closed"}));
    EXPECT_EQ(owner->from[0], field);
}

// A quick tap (a touchpad's): the press and the release come before any update. The release
// chooses what the update would have; a press an update already served chooses once only.
TEST_F(ChoiceTest, AQuickTapChoosesAsAPressHeldForAnUpdateDoes)
{
    startLists();
    CScrollChoiceGump* list = scrollList(5, false, field);
    int sx, sy;
    linePoint(list, 20, 10, 3, sx, sy);
    GumpWatch watch(list);
    press(sx, sy);
    release(sx, sy);
    EXPECT_FALSE(watch.alive()) << "the tap chose and closed the list";
    EXPECT_EQ(field->number, 103);
    EXPECT_STREQ(field->GetText(), "Entry 3");
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"changed", "closed"}));

    owner->calls.clear();
    owner->closable = false;
    auto* panel = new CPanelChoiceGump(20, 20, 100, 60, owner, field, 0, false);
    panel->AddItem(1, "red", 0);
    panel->AddItem(2, "blue", 53);
    panel->Redraw();
    CGumpManager::AddGump(panel);
    linePoint(panel, 0, 0, 0, sx, sy);
    press(sx, sy);
    release(sx, sy);
    EXPECT_EQ(field->number, 1) << "the panel's tap chose red";
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"changed", "changed", "changed"}));
    linePoint(panel, 0, 0, 1, sx, sy);
    press(sx, sy);
    update();
    release(sx, sy);
    EXPECT_EQ(field->number, 2);
    EXPECT_EQ(owner->calls.size(), 6u) << "held through an update: chosen once, not again at the release";
    delete panel;
}

TEST_F(ChoiceTest, AListWhoseOwnerWentTellsNobody)
{
    startLists();
    CScrollChoiceGump* list = scrollList(3, false, field);
    CGumpManager::setModalGump(list);
    forgetTestActions(owner);
    delete owner;  // its field goes with it
    owner = nullptr;
    list->ChooseAt(25, 12);
    EXPECT_TRUE(GumpIsLinked(list)) << "no field to fill";
    delete list;
    EXPECT_EQ(CGumpManager::modalGump(), nullptr);
}

TEST_F(ChoiceTest, TheShardListChoosesAShardOrReturnsToTheMenu)
{
    startLists();
    std::vector<std::string> calls;
    ControlLinks& c = controlLinks();
    c.selectShard = [&](CGump*, int32_t id, const char* text) { calls.push_back("select " + std::to_string(id) + " " + text); };
    c.sortByTimeZone = [&](CGump*) { calls.push_back("zone"); };
    c.sortByFullness = [&](CGump*) { calls.push_back("fullness"); };
    c.sortByPing = [&](CGump*) { calls.push_back("ping"); };
    TestGump* box = nullptr;
    gumpLinks().createWaitingGump = [&](const WaitingBoxRequest& r) -> CGump* {
        calls.push_back(std::string("box ") + r.text);
        box = new TestGump(0, 0, 50, 50, uint16_t{7});
        CGumpManager::AddGump(new TestGump(5, 5, 10, 10, uint16_t{8}), box);
        return box;
    };
    gumpLinks().createMainMenu = [&]() -> CGump* {
        calls.push_back("menu");
        return new TestGump(0, 0, 10, 10, uint16_t{9});
    };

    CScrollChoiceGump* list = scrollList(3, true, nullptr, 420);
    EXPECT_EQ(rectText(list->textRect), "74,10,390,83");
    // The sort row: the label and the three buttons at y = height - 40.
    CInputControlGump* label = nullptr;
    for (CGump* g = list->firstChild; g; g = g->next)
        if (g->IsInputControlGump()) label = static_cast<CInputControlGump*>(g);
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->GetText(), "Sort by:");
    for (int x : {80, 188, 296}) {
        int sx = x + 2, sy = 150 - 40 + 2;
        list->GumpToScreenCoords(sx, sy);
        click(sx, sy);
    }
    EXPECT_EQ(calls, (std::vector<std::string>{"zone", "fullness", "ping"}));
    EXPECT_EQ(list->GetTooltipNumber(0, 0), -1);

    calls.clear();
    int sx, sy;
    linePoint(list, 74, 10, 1, sx, sy);
    press(sx, sy);
    update();
    release(sx, sy);
    EXPECT_EQ(calls, std::vector<std::string>{"select 101 Entry 1"});
    EXPECT_EQ(config().ShardName, "Entry 1");
    EXPECT_EQ(list->cancelled, 0);
    calls.clear();
    delete list;
    EXPECT_EQ(calls, std::vector<std::string>{"box Connecting... "});
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(CGumpManager::head(), box);
    EXPECT_EQ(box->firstChild->visible, 0) << "its button hidden";
    EXPECT_EQ(CGumpManager::currentWaitingBox(), box) << "the log-in flow's current box, which its answers replace";
    EXPECT_EQ(CGumpManager::modalGump(), box);
    delete box;

    // Cancelled with the right button: back to the main menu, not connecting, no shard in the title.
    calls.clear();
    theApp().loginConnecting = true;
    platform::window()->setTitle("Orvane Online - Entry 1");
    list = scrollList(3, true, nullptr, 420);
    list->rightButtonCloses = 0;
    rightClick(sx, sy);
    EXPECT_TRUE(GumpIsLinked(list)) << "without its flag the right button does nothing";
    list->rightButtonCloses = 1;
    rightClick(sx, sy);
    EXPECT_FALSE(GumpIsLinked(list));
    EXPECT_EQ(calls, std::vector<std::string>{"menu"});
    EXPECT_FALSE(theApp().loginConnecting);
    EXPECT_EQ(platform::window()->title(), "Orvane Online");
    c = ControlLinks{};
}

TEST_F(ChoiceTest, MarkersStandBesideTheMarkedEntriesOfTheShardList)
{
    startLists();
    auto* list = new CScrollChoiceGump(owner, kFrame, 20, 20, 420, 150, nullptr, true, false);
    list->AddItem(7, "first", 0);
    list->AddItem(8, "second", 0);
    list->entries.marked[0] = 8;
    list->entries.marked[2] = 8;
    list->Redraw();
    CGumpManager::AddGump(list);
    EXPECT_EQ(pixel(list, 27, 10 + kLine + 10 + 1), artColour(2360));
    EXPECT_EQ(pixel(list, 55, 10 + kLine + 10 + 1), artColour(2362));
    EXPECT_NE(pixel(list, 41, 10 + kLine + 10 + 1), artColour(2361)) << "the second mark names no entry";
    EXPECT_NE(pixel(list, 27, 10 + 10 + 1), artColour(2360)) << "nor the first entry";
}

TEST_F(ChoiceTest, AddItemKeepsAHundredEntriesOf79Characters)
{
    startLists();
    CScrollChoiceGump* list = scrollList(0);
    std::string longName(300, 'n');
    for (int i = 0; i < 120; ++i) list->AddItem(i, longName.c_str(), 0);
    EXPECT_EQ(list->count, 100);
    EXPECT_EQ(std::string(list->entries.texts[99]), std::string(79, 'n'));
    list->entries.SetUnicodeText(5, std::u16string(200, u'w').c_str());
    EXPECT_EQ(std::u16string(list->entries.unicodeTexts[5]).size(), 79u);
    list->ClearItems();
    EXPECT_EQ(list->entries.texts[0][0], 0);
}

TEST_F(ChoiceTest, ThePanelHighlightsWhileHoveredAndStaysOpenWhenChosen)
{
    startLists();
    owner->closable = false;
    auto* panel = new CPanelChoiceGump(20, 20, 100, 60, owner, field, 0, false);
    panel->AddItem(1, "red", 0);
    panel->AddItem(2, "blue", 53);
    panel->Redraw();
    CGumpManager::AddGump(panel);
    EXPECT_FALSE(panel->IsClosedByCloseGumps());
    uint16_t plain = lineInk(panel, 0, 0, 0);
    uint16_t own = lineInk(panel, 0, 0, 1);
    EXPECT_NE(plain, own);
    int sx, sy;
    linePoint(panel, 0, 0, 0, sx, sy);
    moveTo(sx, sy);
    update();
    EXPECT_EQ(lineInk(panel, 0, 0, 0), lineInk(panel, 0, 0, 1)) << "every row in hue 33 while hovered";
    EXPECT_NE(lineInk(panel, 0, 0, 0), plain);

    linePoint(panel, 0, 0, 1, sx, sy);
    press(sx, sy);
    EXPECT_EQ(owner->calls, std::vector<std::string>{"changed"}) << "the press tells the owner at once";
    update();
    release(sx, sy);
    EXPECT_EQ(field->number, 2);
    EXPECT_STREQ(field->GetText(), "blue");
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"changed", "changed", "changed"}));
    EXPECT_EQ(owner->from[1], field);
    EXPECT_EQ(owner->from[2], panel);
    EXPECT_TRUE(GumpIsLinked(panel));
    CGumpManager::CloseClosableGumps();
    EXPECT_TRUE(GumpIsLinked(panel));
    rightClick(sx, sy);
    EXPECT_EQ(panel->cancelled, 1);
    owner->calls.clear();
    delete panel;
    EXPECT_EQ(owner->calls, std::vector<std::string>{"closed"});
}

// ---- list boxes

TEST_F(ChoiceTest, AListBoxGrowsWithItsRowsAndStaysOnTheScreen)
{
    startLists();
    auto* box = new CListBoxControlGump(100, 470, kStrip, 999, 999, 1, 0, 0);
    EXPECT_EQ(box->width, 60);
    EXPECT_EQ(box->height, 10) << "its top and bottom pieces";
    EXPECT_EQ(box->visible, 0);
    for (int i = 0; i < 3; ++i) box->AddItem(i, "abc");
    EXPECT_EQ(box->height, 10 + 3 * 14);
    EXPECT_EQ(box->y, 480 - box->height);
    box->AddItem(3, std::string(60, 'w').c_str());  // 40 characters kept: 240 pixels
    EXPECT_EQ(std::strlen(box->texts[3]), 40u);
    EXPECT_EQ(box->width, 40 * kGlyph + 12);
    EXPECT_EQ(box->x, 100 - (40 * kGlyph + 12 - 60) / 2);
    for (int i = 0; i < 120; ++i) box->AddItem(i, "x");
    EXPECT_EQ(box->count, 100);
    EXPECT_EQ(box->y, 0) << "never above the screen";
    delete box;

    auto* scrolling = new CListBoxControlGump(100, 470, kStrip, 0, 0, 1, 0, 2);
    for (int i = 0; i < 5; ++i) scrolling->AddItem(i, "abc");
    EXPECT_EQ(scrolling->height, 10 + 2 * 14) << "two rows shown";
    EXPECT_EQ(scrolling->y, 460 - scrolling->height);
    delete scrolling;
}

TEST_F(ChoiceTest, ReleasingOnARowOfTheListBoxChangesTheFieldReleasingOutsideDoesNot)
{
    startLists();
    CListBoxControlGump* box = nullptr;
    owner->onListRequest = [&](CGump* f) {
        box = new CListBoxControlGump(f->screenRect().left - 2, f->screenRect().bottom + 1, kStrip, 0, 0, 1, 0, 0);
        openListBox(box, 3);
    };
    int fx = 5, fy = 5;
    field->GumpToScreenCoords(fx, fy);
    press(fx, fy);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(capture(), box);
    EXPECT_EQ(box->selected, -1) << "the mouse is still on the field";
    // Over row 1: the row is marked with the shaded bar.
    int rx = box->x + 20, ry = box->y + 5 + 14 + 3;
    uint16_t before = pixel(box, 20, 5 + 14 + 12);
    moveTo(rx, ry);
    update();
    EXPECT_EQ(box->selected, 1);
    EXPECT_NE(pixel(box, 20, 5 + 14 + 12), before) << "lightened by the bar";
    GumpWatch watch(box);
    release(rx, ry);
    EXPECT_FALSE(watch.alive());
    EXPECT_EQ(field->number, 201);
    EXPECT_STREQ(field->GetText(), "Row 1");
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"focus", "list", "changed"}));

    // Again, released outside the list: it closes and the field stays.
    clock.advance(1000);
    owner->calls.clear();
    press(fx, fy);
    moveTo(rx, ry);
    update();
    moveTo(box->x + 200, ry);
    update();
    EXPECT_EQ(box->selected, -1);
    release(box->x + 200, ry);
    EXPECT_EQ(capture(), nullptr);
    EXPECT_EQ(field->number, 201);
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"focus", "list"}));
}

TEST_F(ChoiceTest, AScrollingListBoxScrollsWhileTheMouseIsBelowOrAboveIt)
{
    startLists();
    auto* box = new CListBoxControlGump(100, 100, kStrip, 0, 0, 1, 0, 2);
    moveTo(0, 0);
    openListBox(box, 5);
    EXPECT_EQ(pixel(box, 60 - 12 - 8, box->height - 5 - 8), artColour(2437)) << "more rows below";
    moveTo(110, box->y + box->height + 5);
    for (int i = 0; i < 10; ++i) update();
    EXPECT_EQ(box->firstShown, 3) << "until the last rows show";
    EXPECT_EQ(pixel(box, 60 - 12 - 8, 5), artColour(2435)) << "more rows above";
    moveTo(110, box->y - 5);
    update();
    EXPECT_EQ(box->firstShown, 2);
    moveTo(110, box->y + 5 + 14 + 2);
    update();
    EXPECT_EQ(box->selected, 3) << "the second row shown is row 3";
    delete box;
}

TEST_F(ChoiceTest, TheDropDownPicksOnTheNextPressAndIgnoresTheSameEntry)
{
    startLists();
    CDropDownListBoxGump* drop = nullptr;
    int fx = 0, fy = 0;
    openDropDownOnRequest(drop, fx, fy);
    press(fx, fy);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(drop->width, 80) << "the size given";
    EXPECT_EQ(pixel(drop, 0, 0), artColour(kDropFrame));
    release(fx, fy);
    EXPECT_EQ(capture(), drop) << "the release does not pick";
    moveTo(325, 340 + 14 + 3);
    update();
    EXPECT_EQ(drop->selected, 1);
    uint16_t chosen = pixel(drop, 1, 14 + 2);
    EXPECT_NE(chosen, pixel(drop, 1, 2)) << "the selected row in hue 33";
    GumpWatch watch(drop);
    press(325, 340 + 14 + 3);
    EXPECT_FALSE(watch.alive());
    EXPECT_EQ(field->number, 201);
    EXPECT_EQ(owner->calls.back(), "changed");

    clock.advance(1000);
    owner->calls.clear();
    press(fx, fy);
    release(fx, fy);
    moveTo(325, 340 + 14 + 3);
    update();
    press(325, 340 + 14 + 3);
    EXPECT_EQ(owner->calls, (std::vector<std::string>{"focus", "list"})) << "the same entry again: no change";
}

// A tap: the pointer moves to a row and presses in the same instant, with no update between to
// light the row up. The press picks the row it lands on, not the row the pointer came from.
TEST_F(ChoiceTest, ATapOnTheDropDownPicksTheRowItLandsOn)
{
    startLists();
    CDropDownListBoxGump* drop = clickOpenDropDown();
    ASSERT_NE(drop, nullptr);
    moveTo(325, 340 + 3);
    update();
    ASSERT_EQ(drop->selected, 0) << "the pointer rests on the first row";
    GumpWatch watch(drop);
    moveTo(325, 340 + 2 * 14 + 3);
    press(325, 340 + 2 * 14 + 3);
    EXPECT_FALSE(watch.alive());
    EXPECT_EQ(field->number, 202) << "the third row, where the tap landed";
    EXPECT_EQ(owner->calls.back(), "changed");
}

// A drop-down list is a top-level gump: it must not outlive the field it chooses for. Once its
// owner window or the field is hidden, or the field has gone, the next update of the gumps closes
// it and frees the mouse, and a press on it before that picks nothing.
TEST_F(ChoiceTest, TheDropDownClosesOnceItsFieldNoLongerShows)
{
    startLists();
    struct Case {
        const char* name;
        void (*hide)(ChoiceTest&);
    };
    const Case cases[] = {
        {"window hidden", [](ChoiceTest& t) { t.owner->visible = 0; }},
        {"field hidden", [](ChoiceTest& t) { t.field->visible = 0; }},
        {"field gone", [](ChoiceTest& t) {
             delete t.field;
             t.field = nullptr;
         }},
    };
    for (const Case& c : cases)
        for (bool byPress : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byPress ? ", then a press" : ", then an update"));
            delete owner;
            owner = new RecordingParent(300, 300, 200, 100);
            CGumpManager::AddGump(owner);
            field = new CInputControlGump(kGivenSizeField, 10, 10, owner, 120, 20, kInputList, 16, 1, 0, false, false,
                                          false);
            CGumpManager::AddGump(field, owner);
            clock.advance(1000);
            CDropDownListBoxGump* drop = clickOpenDropDown();
            ASSERT_NE(drop, nullptr);
            GumpWatch watch(drop);
            CGumpManager::Update();
            ASSERT_TRUE(watch.alive()) << "shown, the field keeps its list";
            c.hide(*this);
            if (byPress) {
                moveTo(325, 340 + 14 + 3);
                press(325, 340 + 14 + 3);
                release(325, 340 + 14 + 3);
            } else {
                CGumpManager::Update();
            }
            EXPECT_FALSE(watch.alive());
            EXPECT_EQ(capture(), nullptr);
            if (field) EXPECT_EQ(field->number, 0) << "nothing picked for a field that does not show";
            EXPECT_EQ(std::count(owner->calls.begin(), owner->calls.end(), "changed"), 0);
        }
}

}  // namespace
}  // namespace gumptest
