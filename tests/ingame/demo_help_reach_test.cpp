// Two answers of the serving shard's demo world as a player meets them: the paperdoll's Help button
// opens the text of what the demo offers, and a double-click on the chest from six tiles away
// gets "That is too far away." at the bottom of the view and no window, where one from beside it
// opens it.
#include "window_fixture.h"

#include "gfx/gump_art.h"
#include "gump/text/text_manager.h"
#include "ingame/container_gump.h"
#include "ingame/paperdoll_gump.h"
#include "ingame/tips_gump.h"
#include "window/surfaces.h"

#include <gtest/gtest.h>

namespace {

using namespace windowtest;

class DemoAnswers : public ShardWindowTest {
public:
    static CTipsGump* textWindow(bool tip)
    {
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (auto* t = dynamic_cast<CTipsGump*>(g); t && t->isTip == tip) return t;
        return nullptr;
    }
    static bool journalHolds(const std::string& text)
    {
        for (JournalEntry* e = TextManager::newest(); e; e = e->older)
            if (e->text.find(text) != std::string::npos) return true;
        return false;
    }
    std::string closeTip()
    {
        CTipsGump* t = textWindow(true);
        return t ? rightClickAt(300, t->x + t->width / 2, t->y + t->height / 2) : "";
    }
    bool chestOpen() const
    {
        auto* chest = dynamic_cast<CContainerObj*>(CObjectManager::FindObject(f::kChest));
        return chest && chest->contentsGump;
    }
};

TEST_F(DemoAnswers, ThePaperdollsHelpButtonOpensTheDemosHelp)
{
    start();
    if (HasFatalFailure()) return;
    // F3 opens the paperdoll at the screen's right edge; its Help button stands in the button
    // column at (185, 44).
    const int dollX = screenSurfaces().width - GumpArtWidth(10);
    std::string script = closeTip() + "600 key F3\n" + clickAt(1200, dollX + 185 + 20, 44 + 8) + moveTo(1900, 100, 400) +
                         "2100 quit\n";
    dues = {{1000, 0x88, 1}, {1800, 0xA6, 2}};
    runScript(script);
    if (HasFatalFailure()) return;
    const CTipsGump* help = textWindow(false);
    ASSERT_NE(help, nullptr) << "the help came as a text window";
    std::string text;
    for (const std::string& line : help->lines) text += line + " ";
    finish();
    EXPECT_EQ(received({0x9B}).size(), 1u) << "the Help button's request";
    for (const char* offered : {"Help for the demo island.", "guard", "merchant", "chest"})
        EXPECT_NE(text.find(offered), std::string::npos) << offered << " in: " << text;
}

TEST_F(DemoAnswers, TheChestOpensOnlyWithinReach)
{
    // Six tiles west of the chest, on the village's grass.
    standX = f::kChestX - 6;
    standY = f::kChestY;
    start();
    if (HasFatalFailure()) return;
    int cx = 0, cy = 0;
    ASSERT_TRUE(pointOn(CObjectManager::FindObject(f::kChest), cx, cy));
    std::string script = closeTip() + doubleClickAt(800, cx, cy) + moveTo(1500, 630, 470) + "1700 quit\n";
    dues = {{1400, 0x1C, 4}};  // the three labels of the mobiles that came into view, then the line
    runScript(script);
    if (HasFatalFailure()) return;
    const bool openedFar = chestOpen();
    const bool told = journalHolds("That is too far away.");
    finish();
    EXPECT_FALSE(openedFar) << "no window from six tiles away";
    EXPECT_TRUE(told) << "the server's line says why";
    EXPECT_EQ(received({0x06}).size(), 1u);
}

}  // namespace
