// The skill groups file (read, written back byte for byte, damaged variants), the skills list
// messages filling the tables and opening the window, groups renamed, folded, deleted and filled
// by dragging through the mouse and keys, and the lock buttons' messages (and the second window's
// buttons, which only show its values).
#include "skills_fixture.h"

#include "app/services.h"
#include "config/config.h"
#include "datagen/desktop_writer.h"
#include "gump/core/gump_links.h"
#include "gump/desktop/desktop.h"
#include "gump/desktop/desktop_file.h"
#include "gump/desktop/macros.h"
#include "messages/login_messages.h"

#include "gfx/gump_art.h"
#include "gump/controls/simple_gumps.h"
#include "gump/core/gump_manager.h"
#include "gump/text/input_control.h"
#include "gump/text/text_manager.h"
#include "ingame/skill_gump.h"
#include "ingame/strip_window.h"
#include "messages/skill_messages.h"
#include "platform/keys.h"

#include <array>

namespace {

using namespace skillstest;

// Alphabetical: Archery(1), Baking(4), Cooking(2), Fishing(0), Smithing(3), Weaving(5).
std::array<int32_t, 50> demoGroups()
{
    std::array<int32_t, 50> g{};
    g[3] = g[5] = 1;  // Smithing, Weaving: "Crafts"
    g[0] = 2;         // Fishing: "Wilds"
    return g;
}

TEST(SkillGroupFile, ReadWrittenBackAndDamagedVariants)
{
    std::array<int32_t, 50> groups = demoGroups();
    groups[7] = -1;
    const Bytes good = datagen::skillGroupFile(3, {"Crafts", "Wilds"}, groups);
    SkillGroupFile f;
    ASSERT_TRUE(ReadSkillGroupBytes(good.data(), good.size(), f));
    EXPECT_EQ(f.count, 3);
    EXPECT_EQ(f.names[1], "Crafts");
    EXPECT_EQ(f.groups[7], -1);
    EXPECT_EQ(WriteSkillGroupBytes(f), good);

    std::array<int32_t, 50> wild = demoGroups();
    wild[4] = 3;   // one past the last group
    wild[9] = -2;
    struct Case {
        const char* what;
        Bytes bytes;
        bool accepted;
        int clamped;
    };
    Bytes shortFile = good;
    shortFile.pop_back();
    const std::vector<Case> cases = {
        {"no groups", datagen::skillGroupFile(0, {}, groups), false, 0},
        {"thirteen groups", datagen::skillGroupFile(13, std::vector<std::string>(12, "G"), groups), false, 0},
        {"a byte short", shortFile, false, 0},
        {"nothing", {}, false, 0},
        {"groups it lacks", datagen::skillGroupFile(3, {"A", "B"}, wild), true, 2},
        {"twelve groups", datagen::skillGroupFile(12, std::vector<std::string>(11, "G"), groups), true, 0},
    };
    for (const Case& c : cases) {
        SkillGroupFile out;
        int clamped = -1;
        std::string why;
        EXPECT_EQ(ReadSkillGroupBytes(c.bytes.data(), c.bytes.size(), out, &why, &clamped), c.accepted) << c.what;
        if (!c.accepted) {
            EXPECT_FALSE(why.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(clamped, c.clamped) << c.what;
        for (int32_t g : out.groups) EXPECT_TRUE(g >= -1 && g < out.count) << c.what;
    }
    // A name filling its 17 bytes is cut to 16 characters.
    Bytes longName = datagen::skillGroupFile(2, {"x"}, groups);
    std::fill(longName.begin() + 4, longName.begin() + 21, uint8_t{'n'});
    ASSERT_TRUE(ReadSkillGroupBytes(longName.data(), longName.size(), f));
    EXPECT_EQ(f.names[1], std::string(16, 'n'));
}

class SkillsWindow : public SkillsTest {
public:
    CSkillGump* open(const std::vector<Skill>& skills = {{1, 500, 600, 0}, {4, 1000, 1000, 2}})
    {
        SetSkillGumpPending(true);
        HandleSkills(view(skillList(0, skills)));
        return mainSkillGump();
    }
    // The top of the window's line k (screen coordinates).
    static int lineY(CSkillGump* w, int k) { return w->y + CSkillGump::kListTop + 2 + 17 * k + 5; }
    void clickHeaderName(CSkillGump* w, int k) { click(w->x + CSkillGump::kListLeft + 30, lineY(w, k)); }
    void clickExpand(CSkillGump* w, int k) { click(w->x + CSkillGump::kListLeft + 8, lineY(w, k)); }
    static std::vector<SkillStateButton*> lockButtons(CGump* w)
    {
        std::vector<SkillStateButton*> out;
        for (CGump* c = w->lastChild; c; c = c->prev)
            if (c->IsSkillStateButton()) out.push_back(static_cast<SkillStateButton*>(c));
        return out;
    }
    static bool journalHolds(const std::string& text)
    {
        for (JournalEntry* e = TextManager::newest(); e; e = e->older)
            if (e->text.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(SkillsWindow, FullListOpensThePendingWindowAndFillsTheTables)
{
    start();
    CSkillGump* w = open({{1, 500, 600, 1}, {4, 1000, 990, 2}, {51, 7, 7, 0}, {6, 12, 13, 0}});
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->x, 100);
    EXPECT_EQ(w->y, 100);
    EXPECT_FALSE(IsSkillGumpPending());
    const SkillTables& t = skillTables();
    EXPECT_EQ(t.count, 6);
    EXPECT_EQ(t.value[0], 500);
    EXPECT_EQ(t.base[0], 600);
    EXPECT_EQ(t.lock[0], 1);
    EXPECT_EQ(t.base[3], 990);
    EXPECT_EQ(t.value[5], 12);  // the record after the one outside the table still counts
    // Without a groups file every skill is in the first group: one folded header.
    EXPECT_EQ(w->LineCount(), 1);
    EXPECT_EQ(std::string(t.groupNames[0]), "Miscellaneous");
    // The header shows the folded mark; unfolded it shows the other mark and its six skills.
    const int markY = CSkillGump::kListTop + 2 - 1;
    auto markPixelIs = [&](int32_t art) {
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 14; ++x)
                if (uint16_t a = GumpArtHitTest(art, x, y))
                    return pixel(w, CSkillGump::kListLeft + x, markY + y) == a;
        return false;
    };
    EXPECT_TRUE(markPixelIs(CSkillGump::kCollapsedArt));
    clickExpand(w, 0);
    EXPECT_EQ(w->LineCount(), 7);
    EXPECT_TRUE(markPixelIs(CSkillGump::kExpandedArt));
    EXPECT_EQ(lockButtons(w).size(), 6u);

    // One skill's change: the table and the window; a skill outside the table is dropped; a list cut
    // short keeps the records before the cut.
    Bytes one{255};
    be16(one, 3);
    be16(one, 777);
    be16(one, 700);
    one.push_back(0);
    HandleSkills(view(message(0x3A, one)));
    EXPECT_EQ(t.value[3], 777);
    Bytes outside{255};
    be16(outside, 50);
    be16(outside, 1);
    be16(outside, 1);
    outside.push_back(0);
    HandleSkills(view(message(0x3A, outside)));
    Bytes cut = skillList(0, {{2, 40, 41, 0}, {3, 50, 51, 0}}, false);
    cut.resize(cut.size() - 3);
    cut[2] = static_cast<uint8_t>(cut.size());
    HandleSkills(view(cut));
    EXPECT_EQ(t.value[1], 40);
    EXPECT_EQ(t.value[2], 0);
    for (const Bytes& bad : {Bytes{0x3A, 0, 3}, message(0x3A, {254, 0, 60, 1, 200, 'A'})}) HandleSkills(view(bad));
    EXPECT_EQ(mainSkillGump(), w);
}

// The unfolded list in windows of a few heights: line k is drawn (and gets its lock button, and is
// hit) while its last row, top + 18 + 17 k - 1, stays within the list's bottom - 2; so a window
// whose bottom - 93 is a multiple of 17 shows that last line too.
TEST_F(SkillsWindow, ALineIsShownWhileItsLastRowFitsTheList)
{
    start();
    CSkillGump* w = open({{1, 10, 10, 0}, {2, 20, 20, 0}, {3, 30, 30, 0}, {4, 40, 40, 0}, {5, 50, 50, 0}, {6, 60, 60, 0}});
    ASSERT_NE(w, nullptr);
    clickExpand(w, 0);
    ASSERT_EQ(w->LineCount(), 7) << "a header and six skills";
    const int h94 = GumpArtHeight(CSkillGump::kResizeArt);
    struct Case {
        int over;   // bottom - 93 - 17 m, for m = 4
        int lines;  // lines shown, the header's with them
    };
    for (const Case& c : {Case{0, 5}, Case{-1, 4}, Case{16, 5}, Case{17, 6}}) {
        const int bottom = 93 + 17 * 4 + c.over;
        w->Resize(w->width, bottom + h94 + 70, 0);
        ASSERT_EQ(w->ListBottom(), bottom);
        EXPECT_EQ(static_cast<int>(lockButtons(w).size()), c.lines - 1) << "bottom " << bottom;
        CSkillGump::Line line;
        EXPECT_TRUE(w->LineAt(w->left + 24, lineY(w, c.lines - 1) - w->y, line)) << "bottom " << bottom << ": the last line is hit";
        EXPECT_FALSE(w->LineAt(w->left + 24, lineY(w, c.lines) - w->y, line)) << "bottom " << bottom << ": the next is not";
    }
}

TEST_F(SkillsWindow, GroupsAreRenamedFoldedAndSavedByteForByte)
{
    start(datagen::skillGroupFile(3, {"Crafts", "Wilds"}, demoGroups()));
    CSkillGump* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->LineCount(), 3);
    // The header of "Crafts": selected by one click, renamed by the next.
    clickHeaderName(w, 1);
    EXPECT_EQ(w->selectedGroup, 1);
    clickHeaderName(w, 1);
    ASSERT_NE(w->renameField, nullptr);
    EXPECT_EQ(CGumpManager::focusGump(), w->renameField);
    for (int i = 0; i < 6; ++i) typeChar(8);
    type("Forge");
    typeChar(13);
    EXPECT_EQ(w->renameField, nullptr);
    EXPECT_EQ(std::string(skillTables().groupNames[1]), "Forge");
    EXPECT_EQ(savedGroups(), datagen::skillGroupFile(3, {"Forge", "Wilds"}, demoGroups()));
    // An emptied name keeps the old one.
    clickHeaderName(w, 1);
    clickHeaderName(w, 1);
    for (int i = 0; i < 6; ++i) typeChar(8);
    typeChar(13);
    EXPECT_EQ(std::string(skillTables().groupNames[1]), "Forge");
    // Folding and unfolding changes the lines by the group's skills.
    clickExpand(w, 1);
    EXPECT_EQ(w->LineCount(), 5);
    clickExpand(w, 1);
    EXPECT_EQ(w->LineCount(), 3);
    // A new group, and the reload of the saved file.
    w->NewGroup();
    LoadSkillGroups();
    EXPECT_EQ(skillTables().groupCount, 4);
    EXPECT_EQ(std::string(skillTables().groupNames[3]), "New Group");
    EXPECT_EQ(skillTables().group[3], 1);
}

// The desktop's skills record, as the client wires it: restoring it asks the server for the skills
// and marks the window pending, so the list that answers opens the window where it stood.
TEST_F(SkillsWindow, TheDesktopsSkillsRecordAsksForTheListAndItsAnswerOpensTheWindowThere)
{
    start();
    const ClientConfig saved = config();
    config().DefaultChar = 0;
    config().ShardName.clear();
    ResetDesktopState();
    ClearDesktopKinds();
    wireSkillsWindow();
    desktopLinks().playerSerial = [] { return kPlayer; };
    Bytes desktop;
    ASSERT_TRUE(datagen::buildDesktop(kPlayer, {{DSK_SKILLS, {150, 120, 0, 320, 280}}}, desktop));
    ASSERT_TRUE(writeClientFile("desktop.zq1", std::string(desktop.begin(), desktop.end()), false));
    connection.take();
    CGumpManager::LoadDesktop();

    std::vector<Bytes> sent = connection.take();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_EQ(sent[0].size(), 10u);
    EXPECT_EQ(sent[0][0], 0x34);
    EXPECT_EQ(Bytes(sent[0].begin() + 5, sent[0].end()), (Bytes{5, 0, 0, 0x12, 0x34})) << "the skills of the player";
    EXPECT_TRUE(IsSkillGumpPending());
    HandleSkills(view(skillList(0, {{1, 500, 600, 0}})));
    CSkillGump* w = mainSkillGump();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->x, 150);
    EXPECT_EQ(w->y, 120);
    EXPECT_FALSE(IsSkillGumpPending());

    ResetDesktopState();
    ClearDesktopKinds();
    desktopLinks() = DesktopLinks{};
    gumpLinks().loadSkillGroups = nullptr;
    macroLinks().setSkillGumpPending = nullptr;
    loginScreenLinks().setSkillGumpPending = nullptr;
    config() = saved;
}

TEST_F(SkillsWindow, DeletingAGroupMovesItsSkillsAndTheFirstGroupStays)
{
    start(datagen::skillGroupFile(3, {"Crafts", "Wilds"}, demoGroups()));
    CSkillGump* w = open();
    ASSERT_NE(w, nullptr);
    clickHeaderName(w, 1);
    key(platform::vk::Delete);
    EXPECT_EQ(skillTables().groupCount, 2);
    EXPECT_EQ(skillTables().group[3], 0);
    EXPECT_EQ(skillTables().group[0], 1);  // "Wilds" moved down
    EXPECT_TRUE(journalHolds("Skills moved to Miscellaneous."));
    EXPECT_EQ(savedGroups(), datagen::skillGroupFile(2, {"Wilds"}, [] {
                  std::array<int32_t, 50> g{};
                  g[0] = 1;
                  return g;
              }()));
    clickHeaderName(w, 0);
    key(platform::vk::Delete);
    EXPECT_EQ(skillTables().groupCount, 2);
    CWaitingGump* box = CWaitingGump::From(CGumpManager::modalGump());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(std::string(box->text.data()), "Cannot delete this group.");
}

TEST_F(SkillsWindow, ASkillDraggedOntoAFoldedGroupJoinsIt)
{
    start(datagen::skillGroupFile(3, {"Crafts", "Wilds"}, demoGroups()));
    CSkillGump* w = open();
    ASSERT_NE(w, nullptr);
    clickExpand(w, 0);  // Archery, Baking, Cooking under the first header
    ASSERT_EQ(w->LineCount(), 6);
    const int x = w->x + CSkillGump::kListLeft + 24;
    press(x, lineY(w, 1));  // Archery
    moveTo(x, lineY(w, 1) + 8);
    update();
    EXPECT_EQ(w->draggedSkill, 0);
    moveTo(w->x + CSkillGump::kListLeft + 30, lineY(w, 5));  // the folded "Wilds" after "Crafts"
    update();
    EXPECT_EQ(w->dropGroup, 2);
    release(w->x + CSkillGump::kListLeft + 30, lineY(w, 5));
    EXPECT_EQ(skillTables().group[1], 2);
    EXPECT_EQ(w->LineCount(), 5);
    std::array<int32_t, 50> want = demoGroups();
    want[1] = 2;
    EXPECT_EQ(savedGroups(), datagen::skillGroupFile(3, {"Crafts", "Wilds"}, want));
}

TEST_F(SkillsWindow, LockButtonsTellTheServerAndAnotherListsButtonsOnlyShow)
{
    start();
    CSkillGump* w = open({{2, 10, 10, 0}, {5, 10, 10, 2}});
    ASSERT_NE(w, nullptr);
    clickExpand(w, 0);
    connection.take();
    std::vector<SkillStateButton*> buttons = lockButtons(w);
    ASSERT_EQ(buttons.size(), 6u);
    SkillStateButton* archery = buttons[0];  // the first line: Archery, skill 1
    ASSERT_EQ(archery->skill, 1);
    auto clickButton = [&](CGump* b) {
        int sx = 3, sy = 3;
        b->GumpToScreenCoords(sx, sy);
        click(sx, sy);
    };
    clickButton(archery);
    clickButton(archery);
    clickButton(archery);
    EXPECT_EQ(skillTables().lock[1], 0);  // raise, lower, locked, raise
    std::vector<Bytes> sent = connection.take();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], (Bytes{0x3A, 0x00, 0x06, 0x00, 0x01, 0x01}));
    EXPECT_EQ(sent[1], (Bytes{0x3A, 0x00, 0x06, 0x00, 0x01, 0x02}));
    EXPECT_EQ(sent[2], (Bytes{0x3A, 0x00, 0x06, 0x00, 0x01, 0x00}));

    // A list for a window of its own: its values, its locks; its buttons change nothing.
    HandleSkills(view(skillList(1, {{2, 333, 334, 2}})));
    CSkillGump* other = nullptr;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsSkillGump() && g != w) other = static_cast<CSkillGump*>(g);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->ShowsOwnValues());
    EXPECT_EQ(skillTables().value[1], 10);
    other->BringToFront(false);
    other->expanded[0] = 1;
    other->RedrawList();
    std::vector<SkillStateButton*> theirs = lockButtons(other);
    ASSERT_EQ(theirs.size(), 6u);
    EXPECT_EQ(theirs[0]->normalArt, SkillStateButton::kLockedArt);
    clickButton(theirs[0]);
    EXPECT_EQ(skillTables().lock[1], 0);
    EXPECT_EQ(other->ownLocks[1], 2);
    EXPECT_TRUE(connection.take().empty());
    // The player's window still shows the player's lock.
    EXPECT_EQ(lockButtons(w)[0]->normalArt, SkillStateButton::kRaiseArt);
}

TEST(ThumbIndex, ClampsToTheList)
{
    struct Case {
        int position, range, count, want;
    };
    for (const Case& c : std::vector<Case>{{0, 100, 10, 0}, {100, 100, 10, 9}, {150, 100, 10, 9}, {-5, 100, 10, 0},
                                           {50, 100, 10, 5}, {50, 0, 10, 0}, {50, 100, 0, 0}})
        EXPECT_EQ(IndexFromThumb(c.position, c.range, c.count), c.want) << c.position << "/" << c.range << " of " << c.count;
}

}  // namespace
