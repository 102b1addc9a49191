// The spellbook end to end against the demo world: F5 asks the shard to open the spellbook, which
// comes with its spells as contents; the index lists them by circle, a double click on a line casts
// (the book minimises and its bookmark moves), a click on a line turns to the spell's page, the
// spell's icon dragged out of the book stays on the desktop and casts on a double click. The shard
// answers each cast with an effect on the player and a line; the desktop writes the icon.
#include "window_fixture.h"

#include "datagen/demo_books.h"
#include "config/config.h"
#include "config/config_file.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gfx/graphic_manager.h"
#include "gump/desktop/desktop.h"
#include "gump/desktop/desktop_file.h"
#include "gump/desktop/macros.h"
#include "gump/text/text_manager.h"
#include "ingame/spell_table.h"
#include "ingame/spellbook_gump.h"

#include <gtest/gtest.h>

namespace {

using namespace windowtest;

class SpellbookWindow : public ShardWindowTest {};

// The text commands (0x12) the shard read: type and text.
std::vector<std::pair<int, std::string>> commands(const std::vector<shard::Bytes>& messages)
{
    std::vector<std::pair<int, std::string>> out;
    for (const shard::Bytes& m : messages)
        if (m.size() >= 5) out.push_back({m[3], std::string(reinterpret_cast<const char*>(&m[4]))});
    return out;
}

bool journalHas(const std::string& text)
{
    for (const JournalEntry* e = TextManager::oldest(); e; e = e->newer)
        if (e->text.find(text) != std::string::npos) return true;
    return false;
}

CSpellbookGump* openBook()
{
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsSpellbookGump()) return static_cast<CSpellbookGump*>(g);
    return nullptr;
}

TEST_F(SpellbookWindow, TheBookListsItsSpellsCastsThemAndLetsAnIconOutThatCastsToo)
{
    start();
    if (HasFatalFailure()) return;
    LastSpell() = -1;
    // The book minimises where it stands (not into a slot of the screen's edge).
    config().AutoArrangeMinimized = false;
    // Where the book opens: centred in the game view.
    int w = 0, h = 0;
    GumpArtGetSize(CSpellbookGump::kArt, &w, &h);
    const int bx = GraphicManager::getGameplayWindowPixelWidth() / 2 - w / 2;
    const int by = GraphicManager::getGameplayWindowPixelHeight() / 2 - (h + 20) / 2;
    int lh = 0, baseline = 0;
    FontManager::LineMetrics(9, lh, baseline);
    // The second line of the left index page (the first circle) is Mend, spell 2; the first is Spark.
    const int lineX = bx + CSpellbookGump::kLeftPageX + 10, mendY = by + 48 + lh + lh / 2, sparkY = by + 48 + lh / 2;
    const int iconX = bx + CSpellbookGump::kLeftPageX + 20, iconY = by + CSpellbookGump::kIconY + 20;
    const int dropX = 80, dropY = 400;
    std::string script = "500 key F5\n" + screenshotAt(1400, dir.file("index.png")) +
                         doubleClickAt(1500, lineX, mendY) +
                         // The minimised book comes back with a double click, then a click on Spark
                         // turns to its page.
                         doubleClickAt(2500, bx + 20, by + 20) + clickAt(3200, lineX, sparkY) +
                         screenshotAt(4200, dir.file("page.png")) + dragFromTo(4300, iconX, iconY, dropX, dropY) +
                         doubleClickAt(6000, dropX, dropY) + screenshotAt(6400, dir.file("cast.png")) + "7000 quit\n";
    // The shard's answers: the book with its spells, then an effect for each cast.
    dues = {{600, 0x3C, 1}, {1800, 0x70, 1}, {6300, 0x70, 2}};
    runScript(script);
    if (HasFatalFailure()) return;
    frame("index.png");
    frame("page.png");
    frame("cast.png");

    CSpellbookGump* book = openBook();
    ASSERT_NE(book, nullptr) << transcript();
    // The spells as the shard holds them (numbers 1, 2, 4, 9, 10, 17, 26), in spell order.
    EXPECT_EQ(book->spells(), (std::vector<int>{0, 1, 3, 8, 9, 16, 25}));
    EXPECT_EQ(book->pageCount(), 8 + 7);
    EXPECT_EQ(book->pair(), 9) << "Spark's page: Spark on the left, Mend on the right";
    EXPECT_FALSE(book->minimized);

    CSpellIconGump* icon = CSpellIconGump::Of(0);
    ASSERT_NE(icon, nullptr) << "Spark's icon was dragged out";
    EXPECT_LE(icon->x, dropX);
    EXPECT_LE(icon->y, dropY);
    EXPECT_GT(icon->x + icon->width, dropX);
    EXPECT_GT(icon->y + icon->height, dropY);
    EXPECT_EQ(LastSpell(), 0) << "the icon's cast is the last spell";

    const std::string serial = std::to_string(f::kSpellbook);
    EXPECT_EQ(commands(received({0x12})), (std::vector<std::pair<int, std::string>>{
                                              {0x43, ""}, {0x27, "2 " + serial}, {0x56, "1"}}));
    // The shard's answers reached the journal.
    EXPECT_TRUE(journalHas("You cast Mend.")) << transcript();
    EXPECT_TRUE(journalHas("You cast Spark.")) << transcript();

    // The desktop keeps the book with its page and the icon with its spell.
    ResetDesktopState();
    config().DefaultChar = 0;
    config().ShardName.clear();
    CGumpManager::SaveDesktop();
    std::string text;
    ASSERT_TRUE(readClientFile("desktop.zq1", text));
    DesktopFile file;
    ASSERT_TRUE(ReadDesktopFile(reinterpret_cast<const uint8_t*>(text.data()), text.size(), file, "desktop.zq1"));
    bool bookSaved = false, iconSaved = false;
    for (const DesktopRecord& r : file.records) {
        if (r.kind == DSK_SPELLBOOK) {
            bookSaved = true;
            EXPECT_EQ(r.serial, f::kSpellbook);
            EXPECT_EQ(r.page, 9);
            EXPECT_EQ(r.x, book->x);
        }
        if (r.kind == DSK_SPELLICON) {
            iconSaved = true;
            EXPECT_EQ(r.spell, 1);
            EXPECT_EQ(r.x, icon->x);
            EXPECT_EQ(r.y, icon->y);
        }
    }
    // The book lies in the backpack, whose window is not open: the desktop writes containers from the
    // outside in, and a book it could not reopen (its backpack unopened) is not written.
    EXPECT_FALSE(bookSaved);
    EXPECT_TRUE(iconSaved);
    finish();
}

}  // namespace
