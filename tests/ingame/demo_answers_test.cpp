// Requests of the demo that the serving shard's world answers as a server would, the whole client
// against it on loopback: the skills window's use gem (a line naming the skill tried and, now and
// then, a gain of a tenth, which the window and the journal show); the guard's pop-up help, which
// lists every word he answers; the dog's health bar, which asks the dog's name and takes it; and
// what a trade brings into the backpack, which lies inside the bag's picture.
#include "window_fixture.h"

#include "datagen/demo.h"
#include "datagen/demo_window_art.h"
#include "gfx/gump_art.h"
#include "gfx/skip_draw_handler.h"
#include "gump/core/gump_manager.h"
#include "gump/core/open_gump.h"
#include "gump/text/text_manager.h"
#include "gfx/graphic_manager.h"
#include "ingame/container_gump.h"
#include "ingame/trade_gump.h"
#include "ingame/skill_tables.h"
#include "ingame/status_gump.h"
#include "ingame/text_popup_gump.h"
#include "chat/chat_text_box.h"
#include "config/config.h"

#include <gtest/gtest.h>

#include <cctype>

namespace {

using namespace windowtest;

class DemoRequests : public ShardWindowTest {
public:
    std::vector<std::string> journal;  // the journal's lines as the client stopped, newest first
    void finish()
    {
        journal.clear();
        for (JournalEntry* e = TextManager::newest(); e; e = e->older) journal.push_back(e->text);
        ShardWindowTest::finish();
    }
    int journalCount(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : journal) n += line.find(text) != std::string::npos;
        return n;
    }
    static int counted(uint8_t id) { return shardclient::g_counts[id]; }
    static std::string closeTip() { return rightClickAt(200, 450, 330); }
    static std::string type(int t, const std::string& words)
    {
        return std::to_string(t) + " text " + words + "\n" + std::to_string(t + 100) + " key Enter\n";
    }
};

// F7 opens the skills window (at the place the client gives a new one); its Miscellaneous group is
// unfolded and Archery's use gem pressed three times: each use is answered with the line "You try
// your hand at Archery.", the first and the third with a gain of a tenth (0x3A, one skill), which
// the window's tables and the journal's line of the change show.
TEST_F(DemoRequests, TheUseGemOfASkillIsAnsweredWithALineAndNowAndThenAGain)
{
    start();
    if (HasFatalFailure()) return;
    constexpr int kArchery = 3;
    ASSERT_TRUE(datagen::demoSkillUsable(kArchery));
    const int before = skillTables().value[kArchery];
    ASSERT_GT(before, 0) << "the world entry's skills list";
    const int lists = counted(0x3A), lines = counted(0x1C);
    // The window opens at (100, 100): its first group's header, then Archery, the first line of the
    // alphabetical group.
    const int gemX = 141, gemY = 198;
    std::string script = closeTip() + "600 key F7\n" + clickAt(1500, 137, 181) + moveTo(1900, 630, 470) +
                         clickAt(2200, gemX, gemY) + clickAt(3000, gemX, gemY) + clickAt(3800, gemX, gemY) +
                         moveTo(4300, 630, 470) + screenshotAt(4600, dir.file("skills.png")) + "4800 quit\n";
    dues = {{1400, 0x3A, lists + 1},      {2900, 0x1C, lines + 1}, {2900, 0x3A, lists + 2},
            {3700, 0x1C, lines + 2},      {4500, 0x1C, lines + 3}, {4500, 0x3A, lists + 3}};
    runScript(script);
    if (HasFatalFailure()) return;
    const int after = skillTables().value[kArchery];
    finish();

    std::vector<shard::Bytes> uses;
    for (const shard::Bytes& m : received({0x12}))
        if (m.size() > 3 && m[3] == 0x24) uses.push_back(m);
    ASSERT_EQ(uses.size(), 3u) << "three presses of the gem";
    EXPECT_EQ(std::string(uses[0].begin() + 4, uses[0].end() - 1), "3 0") << "Archery's number, and 0";
    EXPECT_EQ(journalCount("You try your hand at Archery."), 3);
    EXPECT_EQ(after, before + 2) << "a tenth at the first use and at the third";
    EXPECT_EQ(journalCount("Your skill in Archery has increased by 0.1%."), 2);
    frame("skills.png");
}

// The guard's pop-up help names every word he answers, as the shard's world knows them: the mouse
// rests on him and the help's text comes into the pop-up.
TEST_F(DemoRequests, TheGuardsPopUpHelpListsEveryWordHeAnswers)
{
    start();
    if (HasFatalFailure()) return;
    int gx = 0, gy = 0;
    ASSERT_TRUE(pointOn(CObjectManager::FindObject(f::kGuard), gx, gy));
    const int helps = counted(0xB7);
    std::string script = closeTip() + moveTo(600, gx, gy) + moveTo(700, gx + 1, gy) + moveTo(3000, gx, gy) + "4000 quit\n";
    dues = {{3900, 0xB7, helps + 1}};
    runScript(script);
    if (HasFatalFailure()) return;
    std::string text;
    if (CTextPopupGump* p = OpenTextPopup())
        for (const ChatTextBox::Line* l = p->textBox->firstLine(); l; l = l->next)
            for (char16_t u : l->text) text.push_back(u < 0x80 ? static_cast<char>(u) : '?');
    finish();
    ASSERT_FALSE(text.empty()) << "the pop-up shows the guard's help";
    std::unique_ptr<shard::WorldSession> world = shard::demoWorldSession(shard::DemoPlayerPlan{});
    const std::vector<std::string> words = shard::wordsAnswered(*world->world().find(f::kGuard));
    ASSERT_GE(words.size(), 10u);
    for (const char* w : {"hail", "name", "help", "bye", "directions", "quest", "menu"})
        EXPECT_NE(std::find(words.begin(), words.end(), w), words.end()) << w;
    for (const std::string& w : words) EXPECT_NE(text.find(w), std::string::npos) << "the help names " << w << ": " << text;
}

// The dog's health bar, dragged out of it, asks for the dog's name (its status allows the rename):
// the name field opens with the name it has; the player clears it and types a new one, which the
// shard takes (0x75): the bar shows it, the dog wags, and a later status keeps it and asks no more.
TEST_F(DemoRequests, TheDogsHealthBarAsksItsNameAndARenameNamesIt)
{
    start();
    if (HasFatalFailure()) return;
    int dx = 0, dy = 0;
    ASSERT_TRUE(pointOn(CObjectManager::FindObject(f::kDog), dx, dy));
    const int statuses = counted(0x11), speech = counted(0x1C);
    // A drag of at most 8 pixels a step, some 30 ms apart.
    std::string script = closeTip() + dragFromTo(600, dx, dy, dx + 120, dy + 60) + moveTo(2000, 630, 470);
    // The field's caret stands at its start: End, then the old name rubbed out.
    script += "2350 key End\n";
    for (int i = 0; i < 6; ++i) script += std::to_string(2400 + 40 * i) + " key Backspace\n";
    script += type(2800, "Rex") + moveTo(3600, 630, 470) + "4000 quit\n";
    dues = {{1900, 0x11, statuses + 1}, {3900, 0x11, statuses + 2}, {3900, 0x1C, speech + 1}};
    runScript(script);
    if (HasFatalFailure()) return;
    CMobile* dog = static_cast<CMobile*>(CObjectManager::FindObject(f::kDog));
    ASSERT_NE(dog, nullptr);
    CStatusGump* bar = StatusGumpOf(*dog);
    ASSERT_NE(bar, nullptr) << "the dog's health bar";
    EXPECT_FALSE(bar->renaming());
    EXPECT_STREQ(bar->record.name, "Rex") << "the shard's status under the new name";
    finish();
    std::vector<shard::Bytes> renames = received({0x75});
    ASSERT_EQ(renames.size(), 1u);
    EXPECT_EQ(be32(renames[0], 1), f::kDog);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&renames[0][5])), "Rex");
    EXPECT_EQ(journalCount("*wags its tail at its new name*"), 1);
    // Asked again, the dog's status keeps its name and no longer asks for one.
    std::unique_ptr<shard::WorldSession> world = shard::demoWorldSession(shard::DemoPlayerPlan{});
    auto status = [&] {
        shard::Bytes ask = {0x34, 0xED, 0xED, 0xED, 0xED, 4};
        ask.insert(ask.end(), {0, 0, 3, 2});
        for (const shard::Bytes& m : world->onClientMessage(ask))
            if (m[0] == 0x11) return m;
        return shard::Bytes{};
    };
    shard::Bytes first = status();
    ASSERT_GE(first.size(), 43u);
    EXPECT_EQ(first[41], 1) << "an unnamed dog asks for its name";
    shard::Bytes rename = {0x75, 0, 0, 3, 2};
    for (char c : std::string("Rex")) rename.push_back(static_cast<uint8_t>(c));
    rename.resize(35, 0);
    world->onClientMessage(rename);
    shard::Bytes second = status();
    ASSERT_GE(second.size(), 43u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&second[7])), "Rex");
    EXPECT_EQ(second[41], 0) << "a named dog asks no more";
}

// A trade with the guard (the backpack's lamp dropped on him, the player's box ticked) brings his
// lamp into the open backpack: the client shows it where the shard put it, wholly within the area
// things lie in and over the bag's leather, not on the grass round the round picture.
TEST_F(DemoRequests, WhatATradeBringsLiesInsideTheBackpacksPicture)
{
    start();
    if (HasFatalFailure()) return;
    sendUse(f::kPlayerPack);
    auto send = [](auto build) {
        PacketStorage<64> m;
        build(m);
        if (CClientSock* sock = currentConnection()) sock->SendPacket(m);
    };
    send([](PacketBuffer& m) { BuildPickUpItem(m, f::kPlayerPackLamp, 1); });
    send([](PacketBuffer& m) { BuildDropItem(m, f::kPlayerPackLamp, 0xFFFF, 0xFFFF, 0, f::kGuard); });
    int vx = 0, vy = 0;
    CGumpManager::GameViewOffset(vx, vy);
    const int tradeX = std::max(0, vx + (GraphicManager::getGameplayWindowPixelWidth() - GumpArtWidth(CTradeGump::kArt)) / 2);
    const int tickX = tradeX + CTradeGump::kOwnTickX + 4, tickY = vy + CTradeGump::kTopMargin + CTradeGump::kOwnTickY + 4;
    const int places = counted(0x25);
    std::string script = closeTip() + clickAt(1500, tickX, tickY) + moveTo(2000, 630, 470) +
                         screenshotAt(3000, dir.file("pack.png")) + "3200 quit\n";
    // The pack's contents and the two offers; then the lamp won.
    dues = {{1400, 0x6F, 1}, {1400, 0x3C, 1}, {2900, 0x25, places + 3}};
    runScript(script);
    if (HasFatalFailure()) return;
    auto* pack = dynamic_cast<CContainerObj*>(CObjectManager::FindObject(f::kPlayerPack));
    ASSERT_NE(pack, nullptr);
    std::vector<const CDynamicObj*> lamps;
    for (CObj* o = pack->contents; o; o = o->worldLinks.next)
        if (o->graphic == w::kLamp) lamps.push_back(static_cast<CDynamicObj*>(o));
    ASSERT_EQ(lamps.size(), 1u) << "the player's lamp went to the guard, his came";
    const CDynamicObj* won = lamps[0];
    EXPECT_NE(won->serial, f::kPlayerPackLamp);
    const ArtItem* art = SkipDrawHandler::GetArt(won->graphic + 0x4000);
    ASSERT_NE(art, nullptr);
    Rect area;
    GetContainerItemRect(60, area);  // the backpack's gump, which the shard opens it with
    EXPECT_GE(won->locX, area.left);
    EXPECT_GE(won->locY, area.top);
    EXPECT_LE(won->locX + art->width(), area.right);
    EXPECT_LE(won->locY + art->height(), area.bottom);
    int offBag = 0, drawn = 0;
    for (int y = 0; y < art->height(); ++y)
        for (int x = 0; x < art->width(); ++x)
            if (SkipDrawHandler::GetPixel(art, x, y)) {
                ++drawn;
                offBag += GumpArtHitTest(60, won->locX + x, won->locY + y) == 0;
            }
    EXPECT_GT(drawn, 20);
    EXPECT_EQ(offBag, 0) << "every pixel of the lamp lies over the bag at " << won->locX << "," << won->locY;
    finish();
    frame("pack.png");
}

}  // namespace
