// The profile window from its message: the player's own edited with the keys and sent back on
// closing (the bytes), another character's only read, a second profile while one is open dropped;
// the tips window: lines broken at the width, paged by its track and asked for again by Next,
// notices shown once for each number, the "Don't show again" tick written.
#include "skills_fixture.h"

#include "config/config.h"
#include "gump/controls/toggle_control.h"
#include "gump/core/gump_manager.h"
#include "ingame/profile_gump.h"
#include "ingame/tips_gump.h"
#include "messages/skill_messages.h"
#include "platform/keys.h"

namespace {

using namespace skillstest;

Bytes profileReply(uint32_t serial, const std::string& title, const std::u16string& header, const std::u16string& bio)
{
    Bytes b;
    SkillsTest::be32(b, serial);
    b.insert(b.end(), title.begin(), title.end());
    b.push_back(0);
    for (const std::u16string* s : {&header, &bio}) {
        for (char16_t u : *s) SkillsTest::be16(b, u);
        SkillsTest::be16(b, 0);
    }
    return SkillsTest::message(0xB8, b);
}

Bytes tipText(uint8_t kind, uint32_t number, const std::string& text, int claimed = -1)
{
    Bytes b{kind};
    SkillsTest::be32(b, number);
    SkillsTest::be16(b, claimed < 0 ? static_cast<uint32_t>(text.size()) : static_cast<uint32_t>(claimed));
    b.insert(b.end(), text.begin(), text.end());
    return SkillsTest::message(0xA6, b);
}

template <class T>
std::vector<T*> windows(bool (CGump::*is)() const)
{
    std::vector<T*> out;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if ((g->*is)()) out.push_back(static_cast<T*>(g));
    return out;
}

std::vector<CTipsGump*> tipsWindows()
{
    std::vector<CTipsGump*> out;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->debugName == std::string(CTipsGump::kDebugName)) out.push_back(static_cast<CTipsGump*>(g));
    return out;
}

class Profiles : public SkillsTest {};

TEST_F(Profiles, TheOwnProfileIsEditedAndSentBackWhenClosed)
{
    start();
    HandleProfileReply(view(profileReply(kPlayer, "Sir Test", u"", u"Bio")));
    CProfileGump* p = CProfileGump::Find(kPlayer);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(p->editable);
    click(p->x + 60, p->y + 120);
    ASSERT_TRUE(p->editing);
    EXPECT_EQ(p->caret, 3);
    key(platform::vk::Delete);  // at the end: nothing to remove
    EXPECT_EQ(p->biography, u"Bio");
    typeChar('X');
    key(platform::vk::Home);
    key(platform::vk::Delete);
    typeChar(13);
    EXPECT_EQ(p->biography, std::u16string(u"\rioX"));
    // A second profile of the same character while the window is open changes nothing.
    HandleProfileReply(view(profileReply(kPlayer, "Other", u"", u"Other")));
    EXPECT_EQ(windows<CProfileGump>(&CGump::IsProfileGump).size(), 1u);
    connection.take();
    rightClick(p->x + 60, p->y + 120);
    EXPECT_EQ(CProfileGump::Find(kPlayer), nullptr);
    std::vector<Bytes> sent = connection.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{0xB8, 0x00, 0x14, 0x01, 0x00, 0x00, 0x12, 0x34, 0x00, 0x01, 0x00, 0x04, 0x00, 0x0D, 0x00,
                              'i', 0x00, 'o', 0x00, 'X'}));
}

TEST_F(Profiles, AnotherCharactersProfileIsOnlyReadAndAnUnchangedOneSendsNothing)
{
    start();
    HandleProfileReply(view(profileReply(0x99, "A villager", u"Said by the server", u"Lives by the well")));
    CProfileGump* p = CProfileGump::Find(0x99);
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->editable);
    click(p->x + 60, p->y + 120);
    EXPECT_FALSE(p->editing);
    typeChar('X');
    EXPECT_EQ(p->header, u"Said by the server");
    connection.take();
    rightClick(p->x + 60, p->y + 120);
    EXPECT_TRUE(connection.take().empty());
    // The player's own, closed unchanged, sends nothing either; a reply cut in its serial opens none.
    HandleProfileReply(view(profileReply(kPlayer, "Me", u"", u"Mine")));
    ASSERT_NE(CProfileGump::Find(kPlayer), nullptr);
    delete CProfileGump::Find(kPlayer);
    EXPECT_TRUE(connection.take().empty());
    HandleProfileReply(view(SkillsTest::message(0xB8, {0x00, 0x00})));
    EXPECT_TRUE(windows<CProfileGump>(&CGump::IsProfileGump).empty());
}

TEST_F(Profiles, ALongBiographyScrollsToKeepTheCaretAboveTheMargin)
{
    start();
    std::u16string bio;
    for (int i = 0; i < 40; ++i) bio += u"line\r";
    HandleProfileReply(view(profileReply(kPlayer, "T", u"", bio)));
    CProfileGump* p = CProfileGump::Find(kPlayer);
    ASSERT_NE(p, nullptr);
    click(p->x + 60, p->y + 120);
    ASSERT_TRUE(p->editing);
    EXPECT_GT(p->scroll, 0);
    EXPECT_LE(p->scroll, p->maxScroll);
    key(platform::vk::Home);
    EXPECT_GE(p->scroll, 0);
    delete p;
}

class Tips : public SkillsTest {};

TEST_F(Tips, ATipIsPagedAndNextAsksForTheFollowingOne)
{
    start();
    config().ShowTips = true;
    std::string text;
    for (int i = 0; i < 30; ++i) text += "Tip line " + std::to_string(i) + "\r";
    HandleTipText(view(tipText(0, 7, text)));
    std::vector<CTipsGump*> open = tipsWindows();
    ASSERT_EQ(open.size(), 1u);
    CTipsGump* t = open[0];
    EXPECT_EQ(config().LastTip, 7);
    EXPECT_EQ(t->lines.size(), 31u);  // the last return ends an empty paragraph
    EXPECT_EQ(t->lines[3], "Tip line 3");
    EXPECT_EQ(t->x, 320);
    // A press in the track below the thumb pages ten lines at once, then every second update.
    const int tx = t->x + t->width - 30, ty = t->y + t->height - 90;
    press(tx, ty);
    update();
    EXPECT_EQ(t->topLine, 10);
    update();
    EXPECT_EQ(t->topLine, 10);
    update();
    EXPECT_EQ(t->topLine, 20);
    release(tx, ty);
    connection.take();
    // Next: the request for the tip after the last one, and the window goes.
    int nx = 10, ny = 6;  // inked pixels of the arrow
    for (CGump* c = t->firstChild; c; c = c->next)
        if (c->artId == CTipsGump::kNextArt) c->GumpToScreenCoords(nx, ny);
    click(nx, ny);
    EXPECT_TRUE(tipsWindows().empty());
    std::vector<Bytes> sent = connection.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{0xA7, 0x00, 0x07, 0x01}));
}

TEST_F(Tips, NoticesShowOnceAndTheTickIsWritten)
{
    start();
    config().CurrentVer = 5;
    HandleTipText(view(tipText(1, 5, "Seen already")));
    EXPECT_TRUE(tipsWindows().empty());
    HandleTipText(view(tipText(1, 6, "News")));
    ASSERT_EQ(tipsWindows().size(), 1u);
    EXPECT_EQ(config().CurrentVer, 6);
    HandleTipText(view(tipText(1, 3, "Old news")));
    EXPECT_EQ(config().CurrentVer, 6);  // an older notice never lowers the number
    EXPECT_EQ(tipsWindows().size(), 1u);
    delete tipsWindows()[0];
    // A length past the message is cut to it; a one-character text shows an empty page.
    HandleTipText(view(tipText(2, 1, "Short", 4000)));
    ASSERT_EQ(tipsWindows().size(), 1u);
    EXPECT_EQ(tipsWindows()[0]->lines, std::vector<std::string>{"Short"});
    delete tipsWindows()[0];
    HandleTipText(view(tipText(2, 1, "x")));
    ASSERT_EQ(tipsWindows().size(), 1u);
    EXPECT_TRUE(tipsWindows()[0]->lines.empty());
    delete tipsWindows()[0];
    // A tip closed with its tick set turns the tips off in the settings file.
    config().ShowTips = true;
    HandleTipText(view(tipText(0, 2, "A tip")));
    CTipsGump* t = tipsWindows().at(0);
    ASSERT_NE(t->dontShowAgain, nullptr);
    int sx = 3, sy = 3;
    t->dontShowAgain->GumpToScreenCoords(sx, sy);
    click(sx, sy);
    delete t;
    EXPECT_FALSE(config().ShowTips);
    std::string cfg;
    readClientFile("zq.cfg", cfg);
    EXPECT_NE(cfg.find("ShowTips=no"), std::string::npos) << cfg;
}

TEST_F(Tips, ALongWordIsCutWithoutLosingALetter)
{
    start();
    const std::string word(120, 'w');
    std::vector<std::string> lines = BreakTipLines(word + " end");
    std::string joined;
    for (const std::string& l : lines) {
        EXPECT_LE(l.size(), 79u);
        for (char c : l)
            if (c != ' ') joined += c;
    }
    EXPECT_EQ(joined, word + "end");
    EXPECT_GT(lines.size(), 1u);
}

}  // namespace
