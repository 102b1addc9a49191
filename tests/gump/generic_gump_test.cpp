// Server-described gumps: the layout language (commands in any case, pages, nested groups, lines,
// the limits on what a layout may make), the painted page, buttons, check boxes, radios and text
// entries, dragging and closing, the exact bytes of the reply, and a whole round over a connection
// to the test shard: its 0xB0 opens the gump, a pressed button answers with 0xB1.
#include "shard_link.h"
#include "text_fixture.h"

#include "gfx/skip_draw_handler.h"
#include "appstate/app.h"
#include "gump/server/generic_gump.h"
#include "net/message_catalogue.h"
#include "shard/gump_messages.h"

#include "support/demo_install.h"
#include "support/files.h"
#include "support/png_reader.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "zq_test_paths.h"

namespace gumptest {
namespace {

constexpr uint16_t kUp = 0x0421, kDown = 0x0842, kOff = 0x1000, kOn = 0x2000;

GenericLayout parse(const std::string& layout, const std::vector<std::u16string>& lines = {})
{
    GenericLayout l;
    ParseGenericLayout(layout.data(), layout.size(), lines, l);
    return l;
}

// ---- the layout language

TEST(GenericLayoutParse, CommandsAreMatchedWithoutCaseAndBlocksAreTrimmed)
{
    // Only gumppic makes an element; page, nomove, noclose and nodispose set state, and the
    // unknown block and the loose xx are passed over. The picture keeps page 2, the one in force
    // when it was read, whatever the bare {page} after it does.
    GenericLayout l = parse("{ PAGE 2 }{NoMove}{ noclose   }\t{nodispose}{unknown 1 2}{GumpPic 10 20 5}xx{page}");
    EXPECT_FALSE(l.movable);
    EXPECT_FALSE(l.closable);
    EXPECT_FALSE(l.closedByCloseAll);
    ASSERT_EQ(l.elements.size(), 1u);
    const LayoutElement& e = l.elements[0];
    EXPECT_EQ(e.kind, LayoutKind::GumpPic);
    EXPECT_EQ(e.page, 2);
    EXPECT_EQ(e.x, 10);
    EXPECT_EQ(e.y, 20);
    EXPECT_EQ(e.art, 5);
    EXPECT_EQ(l.firstTopLevel, 0);
    GenericLayout open = parse("{gumppic 1 2 3}");
    EXPECT_TRUE(open.movable && open.closable && open.closedByCloseAll);
}

TEST(GenericLayoutParse, EveryCommandFillsItsElement)
{
    std::vector<std::u16string> lines = {u"zero", u"one", std::u16string(300, u'x')};
    GenericLayout l = parse("{tilepic 1 2 3}{text 4 5 6 1}{croppedtext 1 2 30 40 7 0}{textentry 1 2 50 10 8 9 2}"
                            "{radio 1 2 3 4 1 6}{button 1 2 3 4 1 0 7}{button 1 2 3 4 0 9 8}{checkbox 1 2 3 4 0 5}"
                            "{resizepic 1 2 3 40 50}{text 0 0 0 7}",
                            lines);
    ASSERT_EQ(l.elements.size(), 10u);
    const auto& e = l.elements;
    EXPECT_EQ(e[0].kind, LayoutKind::TilePic);
    EXPECT_EQ(e[0].art, 3);
    EXPECT_EQ(e[1].text, u"one");
    EXPECT_EQ(e[1].art, 6) << "a text's hue";
    EXPECT_EQ(e[2].kind, LayoutKind::CroppedText);
    EXPECT_EQ(e[2].width, 32);
    EXPECT_EQ(e[2].height, 42);
    EXPECT_EQ(e[3].kind, LayoutKind::TextEntry);
    EXPECT_EQ(e[3].id, 9);
    EXPECT_EQ(e[3].text.size(), kMaxEntryUnits) << "an entry starts with at most what its reply may carry";
    EXPECT_EQ(e[4].kind, LayoutKind::Radio);
    EXPECT_EQ(e[4].state, 1);
    EXPECT_EQ(e[4].id, 6);
    EXPECT_EQ(e[4].secondArt, 4);
    // The fifth argument picks the kind, 1 for a reply and 0 for a page turn. The sixth is the
    // page to show and the seventh the id that the reply carries, which is why the first button is
    // checked for its id and the second for its parameter.
    EXPECT_EQ(e[5].buttonFlags, kReplyButton);
    EXPECT_EQ(e[5].id, 7);
    EXPECT_EQ(e[6].buttonFlags, kPageButton);
    EXPECT_EQ(e[6].parameter, 9);
    EXPECT_EQ(e[7].kind, LayoutKind::CheckBox);
    EXPECT_EQ(e[7].state, 0);
    EXPECT_EQ(e[8].width, 40);
    EXPECT_EQ(e[8].height, 50);
    EXPECT_TRUE(e[9].text.empty()) << "line 7 of 3";
    EXPECT_TRUE(parse("{text 0 0 0 0}").elements[0].text.empty()) << "no lines at all";
    GenericLayout missing = parse("{button 5 6}");
    EXPECT_EQ(missing.elements[0].x, 5);
    EXPECT_EQ(missing.elements[0].art, 0) << "arguments left out are 0";
}

TEST(GenericLayoutParse, GroupsNestInThePreviousGroupAndPagesAreKept)
{
    GenericLayout l = parse("{group 1}{gumppic 0 0 1}{group 2}{gumppic 0 0 2}{page 3}{group 0}{gumppic 0 0 3}"
                            "{group 1}{gumppic 0 0 4}");
    // 0 group 1, 1 pic, 2 group 2 inside group 1, 3 pic inside group 2, 4 group 0 inside group 2
    // (a group element is made in the previous group's container), 5 pic top level, 6 group 1 again
    // (top level: the previous group was 0), 7 pic into the first group 1 in pre-order.
    ASSERT_EQ(l.elements.size(), 8u);
    const auto& e = l.elements;
    EXPECT_EQ(e[0].kind, LayoutKind::Group);
    EXPECT_EQ(e[0].container, -1);
    EXPECT_EQ(e[1].container, 0);
    EXPECT_EQ(e[2].container, 0);
    EXPECT_EQ(e[2].group, 2);
    EXPECT_EQ(e[3].container, 2);
    EXPECT_EQ(e[3].depth, 2);
    EXPECT_EQ(e[4].container, 2);
    EXPECT_EQ(e[4].page, 3);
    EXPECT_EQ(e[5].container, -1);
    EXPECT_EQ(e[6].container, -1);
    EXPECT_EQ(e[7].container, 0);
    // Children are chained in the order they are made: 1, then 2, then 7. Element 7 joins this
    // chain although other containers were filled in between, and the second group 1, element 6,
    // stays empty because the search by number finds element 0 first.
    EXPECT_EQ(e[0].firstChild, 1);
    EXPECT_EQ(e[1].nextSibling, 2);
    EXPECT_EQ(e[2].nextSibling, 7);
}

TEST(GenericLayoutParse, WhatALayoutMayMakeIsBounded)
{
    // Each group lands in the one before it, so a hundred of them nest deeper than allowed. What
    // would go past the limit is left out and counted in dropped, while the rest of the layout is
    // kept.
    std::string deep;
    for (int g = 1; g <= 100; ++g) deep += "{group " + std::to_string(g) + "}{gumppic 0 0 1}";
    GenericLayout l = parse(deep);
    EXPECT_GT(l.dropped, 0);
    for (const LayoutElement& e : l.elements) EXPECT_LE(e.depth, kMaxGroupDepth);

    std::string many;
    for (int i = 0; i < 2000; ++i) many += "{gumppic 0 0 1}";
    EXPECT_EQ(parse(many).elements.size(), static_cast<size_t>(kMaxLayoutElements));

    // Numbers out of range are moved to the nearest limit, and a negative height becomes 0. The
    // eleven-digit ones do not fit into 32 bits; they must end at the limit as well and not wrap
    // round to some other value.
    GenericLayout far = parse("{resizepic -99999 99999 5 999999 -3}{gumppic 99999999999 -99999999999 1}");
    EXPECT_EQ(far.elements[0].x, -kLayoutCoordinateLimit);
    EXPECT_EQ(far.elements[0].y, kLayoutCoordinateLimit);
    EXPECT_EQ(far.elements[0].width, kLayoutSizeLimit);
    EXPECT_EQ(far.elements[0].height, 0);
    EXPECT_EQ(far.elements[1].x, kLayoutCoordinateLimit);

    // Reading must go on after the closing brace of the overlong block, or the picture behind it
    // would be lost.
    std::string longBlock = "{gumppic 1 2 3" + std::string(5000, ' ') + "9}{gumppic 4 5 6}";
    GenericLayout cut = parse(longBlock);
    ASSERT_EQ(cut.elements.size(), 2u);
    EXPECT_EQ(cut.elements[0].art, 3) << "a block is at most 1023 characters";
    EXPECT_EQ(cut.elements[1].x, 4);

    const char withZero[] = "{gumppic 1 1 1}\0{gumppic 2 2 2}";
    GenericLayout stopped;
    // sizeof counts past the 0 in the middle, so the given length covers both blocks and only the
    // parser's own stop keeps the second out.
    ParseGenericLayout(withZero, sizeof withZero, {}, stopped);
    EXPECT_EQ(stopped.elements.size(), 1u) << "the layout ends at its first 0 byte";
}

// A refused gump's message and layout are decoded and parsed into the ones of the last: what they
// hold is all new, their room the same.
TEST(GenericLayoutParse, ALayoutOrMessageReadAgainKeepsItsRoomAndNothingElse)
{
    // 1100 pictures fill the element vector to its cap, so the later parse of one picture fits the
    // same storage. An equal data() pointer shows that the vector was emptied and not replaced.
    std::string many = "{nomove}{noclose}";
    for (int i = 0; i < 1100; ++i) many += "{gumppic 0 0 1}";
    GenericLayout l;
    ParseGenericLayout(many.data(), many.size(), {}, l);
    ASSERT_GT(l.dropped, 0);
    const LayoutElement* room = l.elements.data();
    ParseGenericLayout("{gumppic 1 2 3}", 15, {}, l);
    EXPECT_EQ(l.elements.data(), room);
    ASSERT_EQ(l.elements.size(), 1u);
    EXPECT_EQ(l.elements[0].x, 1);
    // Flags and counters have to return to their defaults, or the first layout's nomove and
    // noclose would pass on to the second.
    EXPECT_TRUE(l.movable && l.closable);
    EXPECT_EQ(l.dropped, 0);
    EXPECT_EQ(l.firstTopLevel, 0);

    shard::Bytes big = shard::genericGumpMessage(1, 2, 3, 4, many, {u"a", u"b"});
    shard::Bytes small = shard::genericGumpMessage(5, 6, 7, 8, "{page 1}", {u"c"});
    GenericGumpMessage m;
    ASSERT_TRUE(DecodeGenericGumpMessage(PacketView{big.data(), static_cast<uint32_t>(big.size())}, m));
    const char* text = m.layout.data();
    ASSERT_TRUE(DecodeGenericGumpMessage(PacketView{small.data(), static_cast<uint32_t>(small.size())}, m));
    EXPECT_EQ(m.layout.data(), text);
    // The nine characters are the eight of {page 1} and the 0 that ends the layout inside the
    // message, which the decoder keeps.
    EXPECT_EQ(m.layout, std::string("{page 1}", 9));
    EXPECT_EQ(m.lines, std::vector<std::u16string>{u"c"});
    EXPECT_EQ(m.serial, 5u);
    EXPECT_EQ(m.y, 8);
}

TEST(GenericLayoutReply, NeverPassesTheMessagesLength)
{
    std::string layout;
    // 300 entries of the largest size are more than one message can hold. An entry takes 2 bytes
    // of id, 2 of count and 2 per unit, 4 + 2 x 239 = 482 bytes, and the builder stops after the
    // last whole one that fits. overflowed() staying false shows that it stops by its own count
    // and not because the buffer ran out.
    for (int i = 0; i < 300; ++i) layout += "{textentry 0 0 10 10 0 " + std::to_string(i) + " 0}";
    GenericLayout l = parse(layout, {std::u16string(500, u'x')});
    std::vector<uint8_t> storage(kGenericGumpReplyCap);
    PacketBuffer b(storage.data(), kGenericGumpReplyCap);
    BuildGenericGumpReply(b, 1, 2, 3, l);
    ASSERT_FALSE(b.overflowed());
    shard::GenericGumpReply r;
    ASSERT_TRUE(shard::parseGenericGumpReply(shard::Bytes(storage.begin(), storage.begin() + b.length()), r));
    EXPECT_EQ(r.entries.size(), (kMaxPacketLength - 27u) / (4u + 2u * kMaxEntryUnits));
    EXPECT_EQ(r.entries.front().second.size(), kMaxEntryUnits);
    EXPECT_LE(b.length(), kMaxPacketLength);
}

TEST(GenericLayoutMessage, AMessageThatEndsEarlyIsRefused)
{
    shard::Bytes good = shard::genericGumpMessage(0x11, 0x22, -5, 7, "{page 1}", {u"a\u00e9", u""});
    GenericGumpMessage m;
    ASSERT_TRUE(DecodeGenericGumpMessage(PacketView{good.data(), static_cast<uint32_t>(good.size())}, m));
    EXPECT_EQ(m.serial, 0x11u);
    EXPECT_EQ(m.gumpId, 0x22u);
    EXPECT_EQ(m.x, -5);
    EXPECT_EQ(m.y, 7);
    EXPECT_EQ(m.layout, std::string("{page 1}", 9));
    EXPECT_EQ(m.lines, (std::vector<std::u16string>{u"a\u00e9", u""}));
    // The cuts start after the id and the two length bytes. Taking a shortened message would open
    // a gump with part of its layout or text missing.
    for (size_t cut = 3; cut < good.size(); ++cut)
        EXPECT_FALSE(DecodeGenericGumpMessage(PacketView{good.data(), static_cast<uint32_t>(cut)}, m)) << cut;
}

// ---- the gump

class Generic : public TextTest {
public:
    // Element numbers follow the blocks, {page 2} making none: 0 the background, 1 the reply
    // button, 2 the page button, 3 the check box, 4 and 5 the radios, 6 the text entry, 7 and 8
    // what page 2 shows. Tests reach into elements[6] and compare pressedElement with 1, so a
    // block put in between shifts them. What comes before {page 2} has page 0 and shows on both
    // pages.
    const std::string layout =
        "{ resizepic 0 0 100 200 150 }"
        "{button 10 10 200 201 1 0 5}"
        "{button 40 10 200 201 0 2 0}"
        "{checkbox 10 40 210 211 0 7}"
        "{radio 10 60 210 211 1 8}"
        "{radio 30 60 210 211 0 9}"
        "{textentry 10 80 100 20 0 3 0}"
        "{page 2}"
        "{checkbox 60 40 210 211 1 12}"
        "{text 10 100 0 1}";
    const std::vector<std::u16string> lines = {u"Name", u"Page two"};

    void SetUp() override
    {
        TextTest::SetUp();
        // Nine pieces make the frame of resizepic 100, each in a colour of its own; piece 4,
        // 0x0104, is the middle. The art is added here, before a test calls startText().
        for (int i = 0; i < 9; ++i) addGump(100 + i, datagen::Picture(10, 10, static_cast<uint16_t>(0x0100 + i)));
        addGump(200, datagen::Picture(10, 10, kUp));
        addGump(201, datagen::Picture(10, 10, kDown));
        addGump(210, datagen::Picture(8, 8, kOff));
        addGump(211, datagen::Picture(8, 8, kOn));
    }
    // The gump puts itself at the head of CGumpManager's list and is gone from it once closed, so
    // the tests that use open() do not delete it.
    GenericGump* open(const std::string& text, uint32_t serial = 0x11223344)
    {
        return new GenericGump(20, 30, text, lines, serial, 0x55667788);
    }
    // Reads without a bounds check; the picture can be smaller than the gump, so x and y have to
    // lie in the picture.
    static uint16_t at(GenericGump* g, int x, int y) { return g->frames[0].picture->row(y)[x]; }
    // Calls the handlers directly, with no mouse or capture between. The release may close the
    // gump, so g is to be read afterwards only where the click cannot close it, or once alive(g)
    // has said yes.
    static void click(GenericGump* g, int x, int y)
    {
        g->OnLButtonDown(x, y);
        g->OnLButtonUp(x, y);
    }
    static std::string reply(GenericGump* g, uint32_t button)
    {
        std::vector<uint8_t> storage(kGenericGumpReplyCap);
        PacketBuffer b(storage.data(), kGenericGumpReplyCap);
        BuildGenericGumpReply(b, g->serial, g->gumpId, button, g->layout());
        return hexOf(shard::Bytes(storage.begin(), storage.begin() + b.length()));
    }
    // Compares addresses without reading through g, so it may be asked about a gump already freed.
    // A gump made since could have got the same address, so ask before opening another.
    bool alive(GenericGump* g) const
    {
        for (CGump* t = CGumpManager::head(); t; t = t->next)
            if (t == g) return true;
        return false;
    }
};

TEST_F(Generic, PaintsTheShownPageIntoOnePicture)
{
    startText();
    GenericGump* g = open(layout);
    EXPECT_EQ(CGumpManager::head(), g);
    EXPECT_EQ(g->x, 20);
    EXPECT_EQ(g->width, 200);
    EXPECT_EQ(g->height, 150);
    EXPECT_EQ(at(g, 0, 0), 0x0100) << "the frame's corner";
    EXPECT_EQ(at(g, 10, 10), kUp);
    EXPECT_EQ(at(g, 10, 40), kOff);
    EXPECT_EQ(at(g, 10, 60), kOn) << "a radio that starts on";
    EXPECT_EQ(at(g, 30, 60), kOff);
    EXPECT_EQ(at(g, 60, 40), 0x0104) << "the page 2 check box is not shown on page 1";
    // Texts take colour 30 of the hue table entry the layout names (here entry 0).
    const uint16_t ink = HueManager::GetHueEntry(0)->colors[30];
    EXPECT_EQ(at(g, 11, 83), ink) << "the entry's text, drawn at (1, 1) of its box";
    EXPECT_EQ(at(g, 10, 82), 1) << "and its outline";
    EXPECT_TRUE(g->IsPointInside(199, 149));
    EXPECT_FALSE(g->IsPointInside(200, 10));
    EXPECT_TRUE(g->IsGenericGump());
}

TEST_F(Generic, APressedButtonReleasedOutsideSendsNothing)
{
    startText();
    GenericGump* g = open(layout);
    // The press only marks element 1 and shows its down art; the action waits for a release on the
    // same element, and a release elsewhere just undoes the mark.
    g->OnLButtonDown(12, 12);
    EXPECT_EQ(at(g, 10, 10), kDown);
    EXPECT_EQ(g->pressedElement, 1);
    g->OnLButtonUp(100, 100);
    ASSERT_TRUE(alive(g));
    EXPECT_EQ(at(g, 10, 10), kUp);
    EXPECT_EQ(g->pressedElement, -1);
    click(g, 12, 12);  // released on it: without a connection nothing is sent, but the gump closes
    EXPECT_FALSE(alive(g));
}

TEST_F(Generic, APageButtonShowsItsPageAndTheGumpStays)
{
    startText();
    GenericGump* g = open(layout);
    click(g, 42, 12);
    ASSERT_TRUE(alive(g));
    EXPECT_EQ(g->currentPage, 2);
    EXPECT_EQ(at(g, 60, 40), kOn);
    EXPECT_EQ(at(g, 40, 10), kUp);
}

TEST_F(Generic, SwitchesFlipAndRadiosExcludeEachOther)
{
    startText();
    GenericGump* g = open(layout);
    click(g, 11, 41);
    EXPECT_EQ(at(g, 10, 40), kOn);
    click(g, 11, 41);
    EXPECT_EQ(at(g, 10, 40), kOff);
    g->OnLButtonDown(11, 41);
    g->OnLButtonUp(150, 140);
    EXPECT_EQ(at(g, 10, 40), kOff) << "released elsewhere: no change";

    click(g, 31, 61);
    EXPECT_EQ(at(g, 30, 60), kOn);
    EXPECT_EQ(at(g, 10, 60), kOff) << "the other radio of its group goes off";
    click(g, 31, 61);
    EXPECT_EQ(at(g, 30, 60), kOn) << "a radio already on stays on";
}

TEST_F(Generic, AnEntryTakesTheKeyboardAndAtMost239Units)
{
    startText();
    GenericGump* g = open(layout);
    click(g, 20, 85);
    EXPECT_EQ(CGumpManager::focusGump(), g);
    EXPECT_EQ(g->activeEntry, 6);
    LayoutElement& entry = g->layout().elements[6];
    EXPECT_EQ(entry.state, 1);
    for (uint32_t c : {uint32_t{'a'}, kExtendedKeyCode + 0x25, uint32_t{9}, uint32_t{0x4E00}, uint32_t{'b'}}) g->OnKeyPress(c);
    EXPECT_EQ(entry.text, u"Nameab") << "arrows, Tab and units without a glyph add nothing";
    g->OnKeyPress(8);
    // Backspace has taken the b, and the extended code of Delete takes the a: both remove the last
    // unit.
    g->OnKeyPress(kExtendedKeyCode + 0x2E);
    EXPECT_EQ(entry.text, u"Name");
    entry.text.assign(237, u'x');
    g->OnKeyPress('y');
    g->OnKeyPress('y');
    g->OnKeyPress('y');
    EXPECT_EQ(entry.text.size(), kMaxEntryUnits) << "the 240th unit is refused";
    g->OnKeyPress(13);
    EXPECT_EQ(CGumpManager::focusGump(), nullptr);
    EXPECT_EQ(g->activeEntry, -1);
    EXPECT_EQ(entry.state, 0);
    g->OnKeyPress('z');
    EXPECT_EQ(entry.text.size(), kMaxEntryUnits) << "no entry is active";

    click(g, 20, 85);
    TestGump* other = add(0, 0, 10, 10, uint16_t{1});
    CGumpManager::SetFocusGump(other);  // losing the focus ends the entry
    EXPECT_EQ(g->activeEntry, -1);
}

TEST_F(Generic, TheReplyListsTheSwitchesThatAreOnOnEveryPageAndEveryEntry)
{
    startText();
    GenericGump* g = open(layout);
    // Length 0x2B is 43: 15 bytes to the end of the button, 4 + 2 x 4 for the switches and 4 + 2 +
    // 2 + 2 x 4 for the entry. Switches come as a count and their ids, 32 bits each, in the
    // layout's order; text goes out in 16-bit units, high byte first. The check box of page 2 is
    // listed while page 1 shows, since the reply goes by state and not by what is visible.
    EXPECT_EQ(reply(g, 5),
              "B1 00 2B 11 22 33 44 55 66 77 88 00 00 00 05 "
              "00 00 00 02 00 00 00 08 00 00 00 0C "  // radio 8, and the check box of page 2
              "00 00 00 01 00 03 00 04 00 4E 00 61 00 6D 00 65");  // entry 3: "Name"
    click(g, 11, 41);  // check box 7 on
    click(g, 31, 61);  // radio 9 instead of 8
    click(g, 20, 85);
    g->OnKeyPress(u'\u00e9');
    g->OnKeyPress(13);
    EXPECT_EQ(reply(g, 0),
              "B1 00 31 11 22 33 44 55 66 77 88 00 00 00 00 "
              "00 00 00 03 00 00 00 07 00 00 00 09 00 00 00 0C "
              "00 00 00 01 00 03 00 05 00 4E 00 61 00 6D 00 65 00 E9");
}

TEST_F(Generic, GroupsKeepTheirOwnPageAndTheirOwnRadios)
{
    startText();
    // Elements are 0 the background, 1 the outer radio, 2 the group, 3 and 4 its radios, 5 its
    // button and 6 the picture on the group's page 2. Radios exclude each other within their
    // container, and a page button turns the page of the container it is in, so the gump itself
    // stays on page 1.
    GenericGump* g = open("{resizepic 0 0 100 200 150}{radio 10 10 210 211 1 1}"
                          "{group 1}{radio 30 10 210 211 1 2}{radio 50 10 210 211 0 3}"
                          "{button 70 10 200 201 0 2 0}{page 2}{gumppic 90 10 210}");
    click(g, 51, 11);
    EXPECT_EQ(at(g, 50, 10), kOn);
    EXPECT_EQ(at(g, 30, 10), kOff);
    EXPECT_EQ(at(g, 10, 10), kOn) << "a radio outside the group is left alone";
    click(g, 72, 12);
    EXPECT_EQ(g->currentPage, 1) << "the button turns its group's page";
    EXPECT_EQ(g->layout().elements[1 + 1].currentPage, 2);
    EXPECT_EQ(at(g, 90, 10), kOff) << "shown on the group's page 2";
}

TEST_F(Generic, DraggingClosingAndCloseAllFollowTheLayoutsFlags)
{
    startText();
    GenericGump* g = open(layout);
    // (150, 120) is bare background, so the gump follows by (10, 5), from (20, 30) to (30, 35).
    // The later press on the button is released away from it, which keeps the gump open for the
    // check on CloseClosableGumps().
    g->OnLButtonDown(150, 120);
    g->OnMouseDrag(160, 125);
    EXPECT_EQ(g->x, 30);
    EXPECT_EQ(g->y, 35);
    g->OnLButtonUp(160, 125);
    g->OnLButtonDown(12, 12);  // on a button: no drag
    g->OnMouseDrag(30, 30);
    EXPECT_EQ(g->x, 30);
    g->OnLButtonUp(100, 100);

    GenericGump* fixed = open("{nomove}{noclose}{nodispose}" + layout);
    fixed->OnLButtonDown(150, 120);
    fixed->OnMouseDrag(160, 125);
    EXPECT_EQ(fixed->x, 20);
    fixed->OnRButtonUp(1, 1);
    ASSERT_TRUE(alive(fixed)) << "noclose ignores the right button";
    CGumpManager::CloseClosableGumps();
    EXPECT_FALSE(alive(g));
    EXPECT_TRUE(alive(fixed));
    // The flag is read when the right button is released, so changing it on an open gump takes
    // effect at once.
    fixed->layout().closable = true;
    fixed->OnRButtonUp(1, 1);
    EXPECT_FALSE(alive(fixed));
}

TEST_F(Generic, ATextIsCutWithDotsAndTilesAreDrawn)
{
    addStatic(kFirstStaticArt + 0x10, datagen::Picture(6, 4, 0x3333));
    startText();
    // Tile 16 is the static art added above as 0x10. A tile that is not in the data gives an
    // element without area, and the gump still opens.
    GenericGump* g = open("{croppedtext 0 0 30 20 0 1}{tilepic 50 0 16}{tilepic 70 0 99999}");
    const LayoutElement& crop = g->layout().elements[0];
    EXPECT_EQ(crop.width, 32);
    EXPECT_EQ(at(g, 50, 0), 0x3333);
    EXPECT_EQ(g->layout().elements[2].width, 0) << "no such tile";
    // "Page two" is wider than 32: it ends in dots that fit.
    const uint16_t ink = HueManager::GetHueEntry(0)->colors[30];
    // Finds the rightmost inked column of one row. A dot cut off by the box would leave ink in the
    // last column, so that column has to be free.
    int lastInk = -1;
    for (int x = 0; x < crop.width; ++x)
        if (at(g, x, 4) == ink) lastInk = x;
    EXPECT_GT(lastInk, 0);
    EXPECT_LT(lastInk, crop.width - 1) << "the dots are not cut off";
}

TEST_F(Generic, APressASwitchOrALetterRepaintsOnlyWhatItChanged)
{
    startText();
    GenericGump* g = open(layout);
    // After each step: the part painted, and a picture equal to the whole page painted anew.
    auto check = [&](const char* what, Rect painted) {
        EXPECT_EQ(g->lastPaint().left, painted.left) << what;
        EXPECT_EQ(g->lastPaint().top, painted.top) << what;
        EXPECT_EQ(g->lastPaint().right, painted.right) << what;
        EXPECT_EQ(g->lastPaint().bottom, painted.bottom) << what;
        // The pixels are copied before Rebuild() because it paints the page anew, and the picture
        // pointer is fetched again since it may be another one by then. lastPaint() is likewise
        // read first, before the full paint can replace it. A difference would mean that the
        // partial paint left out something that had changed.
        const GumpBitmap* p = g->frames[0].picture;
        const std::vector<uint16_t> shown(p->pixels(), p->pixels() + size_t{p->width} * p->height);
        g->Rebuild();
        p = g->frames[0].picture;
        EXPECT_EQ(std::vector<uint16_t>(p->pixels(), p->pixels() + size_t{p->width} * p->height), shown) << what;
    };
    g->OnLButtonDown(12, 12);
    EXPECT_EQ(at(g, 10, 10), kDown);
    check("a button pressed", Rect{10, 10, 20, 20});
    g->OnLButtonUp(100, 100);
    EXPECT_EQ(at(g, 10, 10), kUp);
    check("and released elsewhere", Rect{10, 10, 20, 20});
    click(g, 11, 41);
    EXPECT_EQ(at(g, 10, 40), kOn);
    check("a check box", Rect{10, 40, 18, 48});
    click(g, 31, 61);
    EXPECT_EQ(at(g, 10, 60), kOff);
    EXPECT_EQ(at(g, 30, 60), kOn);
    // lastPaint() holds only the latest part, here the radio that went on; the compared pixels
    // show that the other one was repainted too.
    check("a radio, the other turned off", Rect{30, 60, 38, 68});
    click(g, 20, 85);
    // 10 + 100 + 2 and 80 + 20 + 2 give the far corner of the entry's enlarged box. It is
    // repainted whole for each key, so a letter taken away leaves no trace.
    check("an entry taking the keyboard", Rect{10, 80, 112, 102});
    for (uint32_t c : {uint32_t{'a'}, uint32_t{'b'}, uint32_t{'c'}, uint32_t{8}}) {
        g->OnKeyPress(c);
        check("a letter typed", Rect{10, 80, 112, 102});
    }
    EXPECT_EQ(g->layout().elements[6].text, u"Nameab");
    g->OnKeyPress(13);
    check("the entry ended", Rect{10, 80, 112, 102});
    click(g, 42, 12);
    EXPECT_EQ(g->currentPage, 2);
    check("a page turned: the whole picture", Rect{0, 0, 200, 150});
}

TEST_F(Generic, AnElementThatPaintsNothingStretchesTheGumpButNotItsPicture)
{
    startText(64, 48);
    paintWorld();
    // Art 999 is not in the data: its element has no area, far out at the gump's largest corner.
    GenericGump* g = open("{gumppic 5 5 200}{gumppic 2040 2040 999}");
    // An element without area counts for the gump's size but not for the picture's, which is 5 +
    // 10 = 15 each way. A far element with missing art therefore does not cost a picture of 2040 x
    // 2040.
    EXPECT_EQ(g->width, 2040);
    EXPECT_EQ(g->height, 2040);
    const GumpBitmap* p = g->frames[0].picture;
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->width, 15);
    EXPECT_EQ(p->height, 15);
    EXPECT_TRUE(g->IsPointInside(7, 7));
    drawAll();
    // At (20, 30): the art's 10 x 10 at (25, 35), the world everywhere else.
    for (int y = 0; y < H(); ++y)
        for (int x = 0; x < W(); ++x) {
            const bool art = x >= 25 && x < 35 && y >= 35 && y < 45;
            ASSERT_EQ(screenPixel(x, y), art ? kUp : worldPixel(x, y)) << x << "," << y;
        }
}

// 0xB0 as the handler takes it.
GenericGump* openMessage(const std::string& layout)
{
    // The view only points at the bytes of m, so m has to live until the call returns. A refused
    // gump comes back as null.
    const shard::Bytes m = shard::genericGumpMessage(0x1234, 0x99, 0, 0, layout, {});
    return OpenGenericGump(PacketView{m.data(), static_cast<uint32_t>(m.size())});
}

std::string repeated(const std::string& block, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) out += block;
    return out;
}

TEST_F(Generic, AGumpThatWouldPaintPastItsBudgetIsRefused)
{
    startText();
    ZQReport::start();
    // One such background is 2048 x 2048 = 4,194,304 pixels. Four of them, 16,777,216, are
    // accepted and five are not, so the budget lies between. Areas are added up across pages,
    // though only one page shows at a time: 3 + 2 backgrounds are refused.
    const std::string full = "{resizepic 0 0 100 2048 2048}";
    struct Case {
        const char* what;
        std::string layout;
        bool opens;
    } cases[] = {
        {"four backgrounds of the largest size", repeated(full, 4), true},
        {"five", repeated(full, 5), false},
        {"1,024 of them", repeated(full, 1024), false},
        {"texts as wide and high as an element may be", repeated("{croppedtext 0 0 2048 2048 0 0}", 5), false},
        {"the same areas on two pages", "{page 1}" + repeated(full, 3) + "{page 2}" + repeated(full, 2), false},
        {"a small gump", "{resizepic 0 0 100 300 200}{text 10 10 0 0}", true},
    };
    for (const Case& c : cases) {
        GenericGump* g = openMessage(c.layout);
        EXPECT_EQ(g != nullptr, c.opens) << c.what;
        delete g;
    }
    EXPECT_NE(testkit::readTextFile(ZQReport::log().currentPath()).find("pixels, past"), std::string::npos);
    EXPECT_EQ(GenericGump::chargedTogether(), 0u) << "every gump closed gives its charge back";
}

TEST_F(Generic, TheOpenGenericGumpsStayWithinTheirMemoryTogether)
{
    startText();
    ZQReport::start();
    // Each reaches the farthest corner: a picture of 2048 x 2048.
    std::vector<GenericGump*> big;
    // More are tried than can fit, and those refused come back as null. The 10 x 10 art at 2040
    // would reach 2050, so the picture is cut at 2048.
    for (int i = 0; i < 100; ++i)
        if (GenericGump* g = openMessage("{gumppic 2040 2040 200}")) big.push_back(g);
    // Two bytes a pixel make 8,388,608, to which each gump adds a fixed charge. Dividing the
    // budget by this in whole numbers gives the count that fits; uint64_t keeps the arithmetic in
    // 64 bits.
    const uint64_t one = uint64_t{2048} * 2048 * 2 + kGenericWindowCharge;
    EXPECT_EQ(big.size(), kGenericMemoryBudget / one);
    EXPECT_LE(GenericGump::chargedTogether(), kGenericMemoryBudget);
    EXPECT_NE(testkit::readTextFile(ZQReport::log().currentPath()).find("the open generic gumps hold"), std::string::npos);
    // Small gumps take the room that is left, then are refused too.
    int small = 0;
    while (small < 10000 && openMessage("{gumppic 0 0 200}")) ++small;
    EXPECT_GT(small, 0);
    EXPECT_LT(small, 10000);
    EXPECT_LE(GenericGump::chargedTogether(), kGenericMemoryBudget);
    EXPECT_EQ(openMessage("{gumppic 2040 2040 200}"), nullptr);
    // A big one closed makes room for one more.
    delete big.back();
    big.pop_back();
    GenericGump* again = openMessage("{gumppic 2040 2040 200}");
    EXPECT_NE(again, nullptr);
    while (CGump* g = CGumpManager::head()) delete g;
    // The loop before this ends only because a deleted gump leaves the manager's list. The total
    // is shared by the open generic gumps, so 0 shows that big and small ones alike gave back
    // their charge.
    EXPECT_EQ(GenericGump::chargedTogether(), 0u);
}

// The client's handler of the message, as the message handlers will install it.
void openGenericGump(const PacketView& m) { OpenGenericGump(m); }

TEST_F(Generic, TheShardsGumpIsAnsweredOverTheConnection)
{
    startText();
    // Installed before the link starts, because sending the 0xB0 is the first step of the shard's
    // script.
    setPacketHandler(0xB0, openGenericGump);
    ShardLink link;
    ASSERT_TRUE(link.start({ShardLink::send(shard::genericGumpMessage(0xABCD, 0x77, 5, 6, layout, lines)),
                            ShardLink::expect(0xB1)},
                           install.file("zqkeys.dat")));
    GenericGump* g = nullptr;
    ASSERT_TRUE(ShardLink::pollUntil([&g] {
        for (CGump* t = CGumpManager::head(); t; t = t->next)
            if (t->IsGenericGump()) g = static_cast<GenericGump*>(t);
        return g != nullptr;
    }));
    EXPECT_EQ(g->x, 5);
    EXPECT_EQ(g->serial, 0xABCDu);
    click(g, 11, 41);
    click(g, 12, 12);  // the reply button: answered, and gone
    std::vector<shard::Bytes> got = link.finish();
    // The handler is set outside the fixture, so it is taken out again once the link has finished.
    setPacketHandler(0xB0, nullptr);
    ASSERT_EQ(got.size(), 1u);
    shard::GenericGumpReply r;
    ASSERT_TRUE(shard::parseGenericGumpReply(got[0], r)) << hexOf(got[0]);
    EXPECT_EQ(r.serial, 0xABCDu);
    EXPECT_EQ(r.gumpId, 0x77u);
    EXPECT_EQ(r.button, 5u);
    // 7 was clicked on, 8 was on from the start, and 12 is on page 2, which this test does not
    // show.
    EXPECT_EQ(r.switches, (std::vector<uint32_t>{7, 8, 12}));
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0], std::make_pair(uint16_t{3}, std::u16string(u"Name")));
}

TEST_F(Generic, ASerialOfZeroOrNoConnectionSendsNoReply)
{
    startText();
    ShardLink link;
    ASSERT_TRUE(link.start({ShardLink::expect(0x03)}, install.file("zqkeys.dat")));
    // A 0xB1 sent for this gump would reach the shard ahead of the speech and be the message it
    // reads, so finding 0x03 there proves the silence.
    GenericGump* silent = open(layout, 0);
    silent->OnRButtonUp(1, 1);
    EXPECT_FALSE(alive(silent));
    theApp().ResetSpeechAllowance();
    TextManager::SendSpeech("after", 5, 0);  // the next message the shard reads is this one
    std::vector<shard::Bytes> got = link.finish();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0][0], 0x03);
}

TEST(InspectLayout, ShowsTheTreeAndPaintsTheFirstPageWithTheDemosArt)
{
    testkit::TempDir out;
    // Five blocks give four elements, as {page 2} makes none. Without --data no art is known, so
    // the button is 0x0; the text entry has its size from the layout, 90 + 2 by 20 + 2. The indent
    // of two blanks marks what is inside the group.
    std::string file = out.file("layout.txt");
    ASSERT_TRUE(testkit::writeTextFile(file, "{resizepic 0 0 2600 120 80}{group 1}{button 10 10 1153 1154 1 0 5}"
                                             "{page 2}{textentry 10 40 90 20 40 3 0}"));
    testkit::ProcessResult r = testkit::runProcess({ZQ_INSPECT_BINARY, "layout", file, "--line", "Name"});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(testkit::firstMissingInOrder(r.out, {"4 elements", "resizepic (0, 0) 120x80 page 0 group 0 art 2600",
                                                      "group (0, 0)", "  button (10, 10) 0x0 page 0 group 1",
                                                      "  textentry (10, 40) 92x22 page 2 group 1 art 40/0 id 3 state 0 \"Name\""}),
              "");
    std::string png = out.file("page.png");
    r = testkit::runProcess({ZQ_INSPECT_BINARY, "layout", file, "--data", testkit::demoInstallDir(), "--png", png});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("  button (10, 10) 40x20"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("picture 120x80"), std::string::npos) << r.out;
    testkit::RgbImage image;
    ASSERT_TRUE(testkit::readPng(png, image, nullptr));
    EXPECT_EQ(image.width, 120);
    EXPECT_EQ(image.height, 80);
    // An element of art the data lacks stretches the gump, not its picture: the PNG is the gump's.
    ASSERT_TRUE(testkit::writeTextFile(file, "{resizepic 0 0 2600 120 80}{gumppic 200 100 99999}"));
    r = testkit::runProcess({ZQ_INSPECT_BINARY, "layout", file, "--data", testkit::demoInstallDir(), "--png", png});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("picture 200x100"), std::string::npos) << r.out;
    ASSERT_TRUE(testkit::readPng(png, image, nullptr));
    EXPECT_EQ(image.width, 200);
    EXPECT_EQ(image.height, 100);
}

TEST(CellScreenPosition, IsTheCellsGroundPointLessTheScroll)
{
    // The links are global, so they are cleared before and after: a scroll hook left by another
    // test would shift the first result, and the one set below would shift later tests.
    gumpLinks() = GumpLinks{};
    int x = 0, y = 0;
    GetCellScreenPosition(10, 4, x, y);
    // x goes by the difference of the cell's coordinates and y by their sum: 6150 x 22 = 135,300
    // and 14 x 22 + 20 = 328. With the scroll of (1000, 50) they become 134,300 and 278.
    EXPECT_EQ(x, (6144 + 10 - 4) * 22);
    EXPECT_EQ(y, 14 * 22 + 20);
    gumpLinks().viewScroll = [](int& sx, int& sy) {
        sx = 1000;
        sy = 50;
    };
    GetCellScreenPosition(10, 4, x, y);
    EXPECT_EQ(x, (6144 + 10 - 4) * 22 - 1000);
    EXPECT_EQ(y, 14 * 22 + 20 - 50);
    gumpLinks() = GumpLinks{};
}

}  // namespace
}  // namespace gumptest
