// The server's choice windows end to end, the test shard playing the server's side step by step and
// reading the client's answers back byte by byte: an object picker answered by a double click on its
// third picture and one dismissed with the right button; a string picker answered with its second
// tick and one cancelled; a text query answered with Enter, a number query cancelled with Escape and
// one without Cancel that Escape leaves open; and a string picker under a second one, which takes no
// click while the second is up and is answered once it has gone.
#include "window_fixture.h"

#include "gump/controls/button_gump.h"
#include "gump/controls/toggle_control.h"
#include "ingame/picker_gumps.h"
#include "shard/book_messages.h"
#include "shard/world_fill.h"
#include "window/surfaces.h"

#include <gtest/gtest.h>

namespace {

using namespace windowtest;

constexpr uint32_t kMenu = 0x40000900;
constexpr uint16_t kCoinsHue = 0x0021;

class PickerWindows : public ShardWindowTest {};

// The middle of a tick or button of a string picker laid out as the client will lay it out.
struct StringPickerPlaces {
    std::vector<std::pair<int, int>> ticks;
    int okX = 0, okY = 0, cancelX = 0, cancelY = 0;
    int frameX = 0, frameY = 0;  // on the frame, away from every control
    int bottom = 0;
};
StringPickerPlaces placesOf(const std::string& question, const std::vector<PickerEntry>& entries)
{
    StringPickerPlaces p;
    auto* g = new CStringPickerGump(question, 0, 0, entries);
    for (CToggleControlGump* t : g->ticks()) p.ticks.push_back({g->x + t->x + 8, g->y + t->y + 8});
    p.okX = g->x + 160 + 32;
    p.cancelX = g->x + 40 + 32;
    p.okY = p.cancelY = g->y + g->buttonsY() + 11;
    p.frameX = g->x + g->width - 20;
    p.frameY = g->y + 6;
    p.bottom = g->y + g->height;
    delete g;
    return p;
}

shard::Bytes query(uint16_t id, uint8_t style, bool cancel, const std::string& caption)
{
    shard::TextQuery q;
    q.serial = kMenu;
    q.id = id;
    q.caption = caption;
    q.style = style;
    q.cancel = cancel;
    q.maximum = style == 2 ? 1000 : 20;
    q.description = "Answer:";
    return shard::textQuery(q);
}

// The string picker's down or up arrow, pressed as a click does.
bool pressArrow(CStringPickerGump* g, int32_t art)
{
    for (CGump* c = g->firstChild; c; c = c->next)
        if (c->IsButtonGump() && c->artId == art && static_cast<CButtonGump*>(c)->callback) {
            static_cast<CButtonGump*>(c)->callback(g);
            return true;
        }
    return false;
}

TEST_F(PickerWindows, AStringPickerLongerThanTheScreenFitsItAndScrollsToEveryEntry)
{
    start();
    if (HasFatalFailure()) return;
    runScript("300 quit\n");
    if (HasFatalFailure()) return;
    const int screenHeight = screenSurfaces().height;
    ASSERT_GT(screenHeight, 0);
    const struct {
        const char* what;
        int entries;
        bool scrolls;
    } cases[] = {{"a few entries", 4, false}, {"sixty", 60, true}, {"the most a menu keeps", 256, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<PickerEntry> entries;
        for (int i = 0; i < c.entries; ++i) entries.push_back({0, 0, "Entry " + std::to_string(i + 1)});
        auto* g = new CStringPickerGump("Which one?", kMenu, 7, entries);
        CGumpManager::AddGump(g);
        EXPECT_EQ(g->scrolls(), c.scrolls);
        EXPECT_GE(g->y, 0);
        EXPECT_LE(g->y + g->height, screenHeight) << "the window and its buttons are on the screen";
        auto shownInTheList = [&] {
            for (CToggleControlGump* t : g->ticks())
                if (t->visible && (t->y < 0 || t->y + t->height > g->buttonsY())) return false;
            return g->shownCount() > 0;
        };
        EXPECT_TRUE(shownInTheList());
        EXPECT_TRUE(g->ticks().front()->visible);
        EXPECT_EQ(g->ticks().back()->visible, !c.scrolls) << "the last entry waits below";
        EXPECT_EQ(pressArrow(g, CStringPickerGump::kDownArrow), c.scrolls) << "arrows only on a list that scrolls";
        // The down arrow reaches the last entry, and stops there; the up arrow goes back to the first.
        for (int i = 0; i < c.entries && !g->ticks().back()->visible; ++i) pressArrow(g, CStringPickerGump::kDownArrow);
        EXPECT_TRUE(g->ticks().back()->visible);
        EXPECT_TRUE(shownInTheList());
        const int end = g->firstShown();
        pressArrow(g, CStringPickerGump::kDownArrow);
        EXPECT_EQ(g->firstShown(), end);
        EXPECT_EQ(g->ticks().front()->visible, !c.scrolls);
        for (int i = 0; i < c.entries && g->firstShown() > 0; ++i) pressArrow(g, CStringPickerGump::kUpArrow);
        EXPECT_EQ(g->firstShown(), 0);
        EXPECT_TRUE(g->ticks().front()->visible);
        delete g;
    }
    finish();
}

TEST_F(PickerWindows, EachChoiceWindowAnswersWhatThePlayerChoseOrNone)
{
    const std::vector<shard::MenuEntry> goods = {{w::kLamp, 0, "a lamp"}, {w::kChest, 0, "a chest"}, {w::kCoins, kCoinsHue, "coins"}};
    const std::vector<PickerEntry> colours = {{0, 0, "Red"}, {w::kChest, 0, "Blue"}, {0, 0, "Green"}};
    std::vector<shard::MenuEntry> colourEntries;
    for (const PickerEntry& e : colours) colourEntries.push_back({e.graphic, e.hue, e.text});
    const std::vector<PickerEntry> many = {{0, 0, "North"}, {0, 0, "East"}, {0, 0, "South"},
                                           {0, 0, "West"},  {0, 0, "Up"},   {0, 0, "Down"}};
    const std::vector<PickerEntry> sure = {{0, 0, "Yes"}};
    auto entriesOf = [](const std::vector<PickerEntry>& list) {
        std::vector<shard::MenuEntry> out;
        for (const PickerEntry& e : list) out.push_back({e.graphic, e.hue, e.text});
        return out;
    };
    const std::string steps =
        sendLine(shard::itemMenu(kMenu, 1, "Which goods?", goods)) + "expect 0x7D\n" +
        sendLine(shard::itemMenu(kMenu, 2, "And now?", goods)) + "expect 0x7D\n" +
        sendLine(shard::itemMenu(kMenu, 3, "Pick a colour", colourEntries)) + "expect 0x7D\n" +
        sendLine(shard::itemMenu(kMenu, 4, "Pick a colour", colourEntries)) + "expect 0x7D\n" +
        sendLine(query(5, 1, true, "Your name?")) + "expect 0xAC\n" + sendLine(query(6, 2, true, "How many?")) +
        "expect 0xAC\n" + sendLine(query(7, 0, false, "Are you sure?")) + "expect 0xAC\n" +
        // A second string picker over the first, both modal.
        sendLine(shard::itemMenu(kMenu, 8, "Which way?", entriesOf(many))) +
        sendLine(shard::itemMenu(kMenu, 9, "Sure?", entriesOf(sure))) + "expect 0x7D\nexpect 0x7D\nwait-close\n";
    start(steps);
    if (HasFatalFailure()) return;

    int widths[3];
    for (int i = 0; i < 3; ++i) {
        const ArtItem* a = SkipDrawHandler::GetArt(goods[static_cast<size_t>(i)].graphic + 0x4000);
        ASSERT_NE(a, nullptr);
        widths[i] = a->width();
    }
    const int thirdX = CObjPickerGump::kStripLeft + widths[0] + widths[1] + widths[2] / 2, stripY = 69;
    const StringPickerPlaces c = placesOf("Pick a colour", colours);
    const StringPickerPlaces under = placesOf("Which way?", many), over = placesOf("Sure?", sure);
    // The first picker's buttons stand below the second one, where nothing but it covers them.
    ASSERT_GT(under.cancelY - 11, over.bottom);
    std::string script = moveTo(400, thirdX, stripY) + screenshotAt(700, dir.file("objects.png")) +
                         doubleClickAt(800, thirdX, stripY) +     // menu 1: the coins
                         rightClickAt(1400, 150, 20) +            // menu 2: none
                         clickAt(1900, c.ticks[1].first, c.ticks[1].second) + clickAt(2000, c.okX, c.okY) +
                         rightClickAt(2500, c.frameX, c.frameY) + // menu 4: the right button cancels
                         "3000 text Ash\n" + screenshotAt(3100, dir.file("query.png")) + "3200 key Enter\n" +  // query 5
                         "3600 text 42\n3800 key Escape\n" +      // query 6
                         "4200 key Escape\n4300 key Enter\n" +    // query 7: no Cancel, so only Enter
                         // Menu 8 under menu 9: its Cancel takes no click while menu 9 is up.
                         clickAt(4700, under.cancelX, under.cancelY) + screenshotAt(4900, dir.file("stacked.png")) +
                         clickAt(5000, over.ticks[0].first, over.ticks[0].second) + clickAt(5100, over.okX, over.okY) +
                         clickAt(5500, under.ticks[3].first, under.ticks[3].second) +
                         clickAt(5600, under.okX, under.okY) + "6100 quit\n";
    dues = {{1200, 0x7C, 2}, {1700, 0x7C, 3}, {2300, 0x7C, 4}, {2800, 0xAB, 1},
            {3400, 0xAB, 2}, {4000, 0xAB, 3}, {4500, 0x7C, 6}};
    runScript(script);
    if (HasFatalFailure()) return;
    frame("objects.png");
    frame("stacked.png");
    frame("query.png");
    finish();

    std::vector<shard::PickerChoice> choices;
    std::vector<shard::QueryAnswer> answers;
    std::vector<uint8_t> order;
    for (const shard::Bytes& m : received({0x7D, 0xAC})) {
        order.push_back(m[0]);
        if (m[0] == 0x7D) {
            shard::PickerChoice pc;
            EXPECT_TRUE(shard::readPickerChoice(m, pc));
            choices.push_back(pc);
        } else {
            shard::QueryAnswer qa;
            EXPECT_TRUE(shard::readQueryAnswer(m, qa));
            answers.push_back(qa);
        }
    }
    EXPECT_EQ(order, (std::vector<uint8_t>{0x7D, 0x7D, 0x7D, 0x7D, 0xAC, 0xAC, 0xAC, 0x7D, 0x7D}));
    ASSERT_EQ(choices.size(), 6u);
    struct Choice {
        uint16_t menu, index, graphic, hue;
    };
    const Choice want[] = {
        {1, 3, w::kCoins, kCoinsHue},  // the third picture, its graphic and hue
        {2, 0, 0, 0},                  // the right button
        {3, 2, w::kChest, 0},          // the second tick: its graphic, no hue
        {4, 0, 0, 0},                  // cancelled
        {9, 1, 0, 0},                  // the picker on top first: the one below took no click
        {8, 4, 0, 0},                  // then the one below, modal again
    };
    for (size_t i = 0; i < choices.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(choices[i].serial, kMenu);
        EXPECT_EQ(choices[i].menuId, want[i].menu);
        EXPECT_EQ(choices[i].index, want[i].index);
        EXPECT_EQ(choices[i].graphic, want[i].graphic);
        EXPECT_EQ(choices[i].hue, want[i].hue);
    }
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[0].serial, kMenu);
    EXPECT_EQ(answers[0].id, 5);
    EXPECT_EQ(answers[0].type, 1);
    EXPECT_EQ(answers[0].text, "Ash");
    EXPECT_EQ(answers[0].length, 4);
    EXPECT_EQ(answers[1].id, 6);
    EXPECT_EQ(answers[1].type, 0) << "Escape cancels";
    EXPECT_EQ(answers[1].text, "42") << "a number goes as its decimal text";
    EXPECT_EQ(answers[2].id, 7);
    EXPECT_EQ(answers[2].type, 1);
    EXPECT_EQ(answers[2].text, "");
    EXPECT_EQ(answers[2].length, 1) << "no field: the zero alone";
    EXPECT_EQ(CGumpManager::modalGump(), nullptr);
}

// The demo: "menu" said near the guard asks which of its goods the player would have; the chest
// double-clicked, the guard asks what name to carve on it, and answers the name typed.
TEST_F(PickerWindows, TheGuardsMenuAsksForGoodsThenANameAndAnswersTheChoice)
{
    start();
    if (HasFatalFailure()) return;
    // The goods as the shard offers them: the lamp, the chest, the book, the sword, ...
    const uint16_t firstGoods[] = {w::kLamp, w::kChest, 0x0FF0, 0x13B9};
    int left[4] = {}, x = CObjPickerGump::kStripLeft;
    for (int i = 0; i < 4; ++i) {
        const ArtItem* a = SkipDrawHandler::GetArt(firstGoods[i] + 0x4000);
        ASSERT_NE(a, nullptr);
        left[i] = x;
        x += a->width();
    }
    const int stripY = 69, chestX = left[1] + 4, swordX = left[3] + 4;
    const std::string shot = dir.file("picker.png");
    // The tip the world entry asked for is closed first.
    std::string script = rightClickAt(200, 450, 330) + "500 text menu\n600 key Enter\n" + moveTo(1000, swordX, stripY) + screenshotAt(1300, shot) +
                         doubleClickAt(1400, chestX, stripY) + "2200 text Oak\n2400 key Enter\n" +
                         screenshotAt(3000, dir.file("answered.png")) + "3200 quit\n";
    dues = {{900, 0x7C, 1}, {2000, 0xAB, 1}};
    runScript(script);
    if (HasFatalFailure()) return;
    testkit::RgbImage picture = frame("picker.png");
    frame("answered.png");
    // The hovered sword's name stands in the label under the strip: ink on the label's line.
    int inked = 0;
    for (int py = 104; py < 118; ++py)
        for (int px = 40; px < 250; ++px) inked += !pixelIs(picture, px, py, datagen::rgb555(8, 8, 9));
    EXPECT_GT(inked, 20) << "the label shows the hovered entry";
    finish();
    const std::vector<std::string> notes = shard->transcript();

    std::vector<shard::Bytes> choices = received({0x7D});
    ASSERT_EQ(choices.size(), 1u);
    shard::PickerChoice c;
    ASSERT_TRUE(shard::readPickerChoice(choices[0], c));
    EXPECT_EQ(c.serial, shard::demofill::kGuard);
    EXPECT_EQ(c.menuId, shard::kGoodsMenu);
    EXPECT_EQ(c.index, 2);
    EXPECT_EQ(c.graphic, w::kChest);
    std::vector<shard::Bytes> answers = received({0xAC});
    ASSERT_EQ(answers.size(), 1u);
    shard::QueryAnswer a;
    ASSERT_TRUE(shard::readQueryAnswer(answers[0], a));
    EXPECT_EQ(a.id, shard::kCarvingQuery);
    EXPECT_EQ(a.type, 1);
    EXPECT_EQ(a.text, "Oak");
    EXPECT_NE(std::find(notes.begin(), notes.end(),
                        "menu: Guard says 'Then a wooden chest it is, with \"Oak\" carved on it.'"),
              notes.end())
        << transcript();
}

}  // namespace
