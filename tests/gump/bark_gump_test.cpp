// Overhead texts: where system texts and texts over objects stand, how the texts of one owner stack
// and are trimmed, their lifetimes on the manual clock, the journal line with the speaker's prefix,
// texts over items in open and closed containers, drawing (half transparent while covered), hover,
// clicks and the end of an owner.
#include "text_fixture.h"

#include "appstate/app.h"
#include "gfx/graphic_manager.h"
#include "net/builders.h"
#include "platform/window.h"

namespace gumptest {
namespace {

class Bark : public TextTest {
public:
    CObj* mobile = nullptr;
    void SetUp() override
    {
        TextTest::SetUp();
        config().BarkTimeModifier = 100;
        config().ScaleBarkTimes = true;
    }
    void startBarks()
    {
        startText();
        mobile = world.object(0);
        world.mobiles.insert(mobile);
        // The anchor that later numbers rest on comes from this rectangle: the middle of 300 and
        // 340 is 320, and 4 pixels below the top of 100 is 104.
        world.bounds[mobile] = Rect{300, 100, 340, 180};
    }
    void expire()
    {
        CGumpManager::Update();
    }
};

TEST_F(Bark, ASystemTextStandsAtTheBottomLeftOfThePlayArea)
{
    startBarks();
    ASSERT_EQ(GraphicManager::getGameplayWindowPixelHeight(), 480);
    CGump* g = TextManager::AddSystemText(0, 3, "hello");
    ASSERT_NE(g, nullptr);
    auto* b = static_cast<CBarkGump*>(g);
    EXPECT_EQ(b->width, 5 * kGlyphWidth);
    EXPECT_EQ(b->height, kGlyphHeight);
    EXPECT_EQ(b->x, 0);
    // The text's bottom edge lies at 435, which is 45 pixels above the bottom of the 480 pixel
    // play area asserted above.
    EXPECT_EQ(b->y, 435 - kGlyphHeight);
    EXPECT_TRUE(b->IsSystemBark());
    EXPECT_EQ(CBarkGump::newestSystemBark(), b);
    EXPECT_EQ(CGumpManager::head(), b);
    EXPECT_EQ(journal(), std::vector<std::string>{"hello"});
    // A font number that cannot be used yields null instead of a gump, so a caller has to check
    // the result before using it.
    EXPECT_EQ(TextManager::AddSystemText(0, 13 + 30, "no such font"), nullptr);
}

struct LifetimeCase {
    bool scale;
    int modifier;
    int font;
    const char* text;
    uint32_t lifetime;
};
// GoogleTest finds this overload by argument lookup and names a failing case with it; without it
// the struct would be printed as raw bytes.
void PrintTo(const LifetimeCase& c, std::ostream* os) { *os << c.text << " (" << c.modifier << ")"; }

// WithParamInterface is mixed in rather than TestWithParam because Bark already brings the
// testing::Test base, and a second one would make the fixture ambiguous.
class BarkLifetime : public Bark, public testing::WithParamInterface<LifetimeCase> {};

TEST_P(BarkLifetime, LivesItsTimeAndGoesAtTheNextUpdateAfterIt)
{
    const LifetimeCase& c = GetParam();
    // These replace the values from SetUp and must be in place before the text is made, as its
    // lifetime is already settled when Create returns.
    config().ScaleBarkTimes = c.scale;
    config().BarkTimeModifier = c.modifier;
    startBarks();
    auto* b = static_cast<CBarkGump*>(TextManager::AddSystemText(0, c.font, c.text));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->lifetime, c.lifetime);
    // The comparison is strict. In the first case the text is still there at age 2000 and goes
    // with the update at 2001.
    clock.advance(c.lifetime);
    expire();
    EXPECT_EQ(barks().size(), 1u) << "its age is not above its lifetime yet";
    clock.advance(1);
    expire();
    EXPECT_TRUE(barks().empty());
    // The text is deleted by now, so b must not be followed any more, and the shared pointer to
    // the newest system text has to be cleared with it.
    EXPECT_EQ(CBarkGump::newestSystemBark(), nullptr);
}

// All four rows fit 4000 per line, times the modifier, divided by 100. One line at 50 gives 2000,
// and ten lines at 25 give 10 x 4000 x 25 / 100 = 10000.
INSTANTIATE_TEST_SUITE_P(
    Texts, BarkLifetime,
    testing::Values(LifetimeCase{false, 50, 3, "a", 2000},
                    // A text lower than a line (7 of 15 pixels) still gets one line's time.
                    LifetimeCase{true, 100, 3, "a", 4000},
                    LifetimeCase{true, 100, kTallFont, "a", 40000},  // 150 pixels: 10 lines
                    LifetimeCase{true, 25, kTallFont, "a", 10000}));

TEST_F(Bark, TextsOfOneOwnerStackUpwardTheNewestAtTheBottom)
{
    startBarks();
    CBarkGump* a = CBarkGump::Create(mobile, "a", 0, 3, nullptr, 0);
    CBarkGump* b = CBarkGump::Create(mobile, "bb", 0, 3, nullptr, 0);
    CBarkGump* c = CBarkGump::Create(mobile, "c", 0, 3, nullptr, 0);
    ASSERT_TRUE(a && b && c);
    // Over the middle of the owner's top, 4 pixels down: (320, 104).
    EXPECT_EQ(c->x, 320 - kGlyphWidth / 2);
    // A text's bottom edge rests on the anchor, and each older text is lifted by the heights of
    // the newer ones. With glyphs 7 pixels high the tops are 97 for c, 90 for b and 83 for a.
    EXPECT_EQ(c->y, 104 - kGlyphHeight);
    EXPECT_EQ(b->x, 320 - kGlyphWidth);
    EXPECT_EQ(b->y, 104 - 2 * kGlyphHeight);
    EXPECT_EQ(a->y, 104 - 3 * kGlyphHeight);
    EXPECT_EQ(c->older, b);
    EXPECT_EQ(b->older, a);
    EXPECT_EQ(a->newer, b);
    EXPECT_EQ(CBarkGump::newestSystemBark(), nullptr) << "texts with an owner are no system texts";

    // The middle one goes: the rest follow the owner again and keep their chain.
    delete b;
    // Deleting a text from the middle must join its two neighbours in both directions, or a later
    // walk along the chain would reach freed memory.
    EXPECT_EQ(c->older, a);
    EXPECT_EQ(a->newer, c);
    ASSERT_EQ(world.forgotten.size(), 1u);
    // The world hears of the deletion once, with the owner and the text's address. The address is
    // only compared here, since the object behind it no longer exists.
    EXPECT_EQ(world.forgotten[0], std::make_pair(mobile, static_cast<void*>(b)));
}

TEST_F(Bark, TheOldestTextsGoWhenTheStackNoLongerFits)
{
    startBarks();
    world.bounds[mobile] = Rect{300, 476, 340, 500};  // the anchor at the play area's bottom
    std::vector<CBarkGump*> made;
    for (int i = 0; i < 3; ++i) made.push_back(CBarkGump::Create(mobile, "x", 0, kTallFont, nullptr, 0));
    EXPECT_EQ(barks().size(), 3u) << "450 pixels fit";
    // Four texts of 150 pixels would need 600 of the 480 available, so making this one deletes
    // made[0]. From here on that pointer serves for comparison only.
    CBarkGump* fourth = CBarkGump::Create(mobile, "y", 0, kTallFont, nullptr, 0);
    std::vector<CBarkGump*> left = barks();
    ASSERT_EQ(left.size(), 3u);
    EXPECT_EQ(std::count(left.begin(), left.end(), made[0]), 0) << "the oldest was deleted";
    EXPECT_EQ(fourth->older, made[2]);
    // The second text is now the end of the chain, and its link to the deleted one must be null.
    EXPECT_EQ(made[1]->older, nullptr);
    for (CBarkGump* b : left) {
        EXPECT_GE(b->y, 0);
        EXPECT_LE(b->y + b->height, 480);
    }
    EXPECT_EQ(world.forgotten.size(), 1u) << "the owner heard of the deleted one";
}

TEST_F(Bark, ATextNearTheRightEdgeIsShiftedIntoView)
{
    startBarks();
    world.bounds[mobile] = Rect{630, 100, 640, 180};
    CBarkGump* b = CBarkGump::Create(mobile, "hello", 0, 3, nullptr, 0);
    ASSERT_NE(b, nullptr);
    // The centred place is kept apart from the shown one. It is 635 - 12 = 623, which would put
    // the last column at 647; shifted to end at column 638, the text is shown from x = 614.
    EXPECT_EQ(b->unclampedX, 635 - 25 / 2);
    EXPECT_EQ(b->x + b->width - 1, 640 - 2) << "its last column";
}

TEST_F(Bark, TheSpeakerPrefixGoesToTheJournalOnlyAndIsUsedOnce)
{
    startBarks();
    // The journal keeps 29 characters of this name, which end exactly with "too", before the colon
    // and the text are added.
    TextManager::SetSpeakerPrefix("A speaker with a name far too long for it");
    CBarkGump* b = CBarkGump::Create(mobile, "hi", 0, 3, nullptr, 0);
    EXPECT_EQ(b->width, 2 * kGlyphWidth) << "the text alone is shown";
    TextManager::SetYouSeePrefix();
    CBarkGump::Create(mobile, "a lamp", 0, 3, nullptr, 0);
    // No prefix is set before this text. The previous one used up "You see: ", so a prefix that
    // lingered would show in this journal line.
    CBarkGump::Create(mobile, "plain", 0, 3, nullptr, 0);
    EXPECT_EQ(journal(), (std::vector<std::string>{"A speaker with a name far too: hi", "You see: a lamp", "plain"}));
    EXPECT_EQ(TextManager::prefix().mode, BarkPrefix::kNone);

    TextManager::suppressJournal = true;
    CBarkGump::Create(mobile, "kept text", 0, 3, nullptr, 0);
    // The flag is shared by all texts, so it has to be switched back or later ones would leave no
    // journal line either.
    TextManager::suppressJournal = false;
    EXPECT_EQ(journal().size(), 3u) << "restored texts do not enter the journal again";
}

TEST_F(Bark, AnItemInAClosedContainerShowsNothingButItsJournalLine)
{
    startBarks();
    CObj* item = world.object(1);
    CObj* box = world.object(2);
    world.containers[item] = box;
    // Null is a normal result here, not a failure: no gump shows the container, so the text has no
    // place to stand, yet the journal line is still written.
    EXPECT_EQ(CBarkGump::Create(item, "a key", 0, 3, nullptr, 0), nullptr);
    EXPECT_TRUE(barks().empty());
    EXPECT_EQ(journal(), std::vector<std::string>{"a key"});

    // With its gump open the text stands at the gump's last press point and moves with the gump.
    TestGump* window = add(100, 50, 200, 150, uint16_t{0x1234});
    world.openGumps[box] = window;
    barkLinks().gumpPressPoint = [](const CGump*, int& x, int& y) {
        x = 40;
        y = 30;
    };
    CBarkGump* b = CBarkGump::Create(item, "a key", 0, 3, nullptr, 0);
    ASSERT_NE(b, nullptr);
    EXPECT_FALSE(b->IsGameAreaRelative());
    // The press point is relative to the gump, so (40, 30) in a gump at (100, 50) becomes the
    // anchor (140, 80). The 25 pixel wide text then starts at 140 - 12 = 128.
    EXPECT_EQ(b->x, 140 - b->width / 2);
    EXPECT_EQ(b->y, 80 - kGlyphHeight);
    EXPECT_EQ(b->AttachedGump(), window);
    int x0 = b->x, y0 = b->y;
    window->MoveBy(10, 5, false);
    EXPECT_EQ(b->x, x0 + 10);
    EXPECT_EQ(b->y, y0 + 5);
}

TEST_F(Bark, ATextFollowsItsOwnerWhenTheViewScrolls)
{
    startBarks();
    CBarkGump* b = CBarkGump::Create(mobile, "hi", 0, 3, nullptr, 0);
    int x0 = b->x, y0 = b->y;
    world.scrollX = 20;
    world.scrollY = -10;
    // Changing the scroll alone moves nothing; the layout pass recomputes the place from the
    // owner's. A scroll of 20 to the right takes the text 20 pixels to the left.
    CGumpManager::LayoutBarks();
    EXPECT_EQ(b->x, x0 - 20);
    EXPECT_EQ(b->y, y0 + 10);
    gumpLinks().isPlayer = [this](const CObj* o) { return o == mobile; };
    // With the scroll back at 0, the text of any other owner would return to x0. The owner now
    // counts as the player, so the layout leaves it at x0 - 20.
    world.scrollX = 0;
    CGumpManager::LayoutBarks();
    EXPECT_EQ(b->x, x0 - 20) << "the player's texts stay where they are";
}

TEST_F(Bark, AUnicodeTextIsDrawnInColour30WithAnOutline)
{
    startBarks();
    // A null owner makes this a system text, and a null language falls back to "enu".
    CUnicodeBarkGump* b = CUnicodeBarkGump::Create(nullptr, u"hi", 0, 0, nullptr, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_STREQ(b->language, "enu");
    // The outline needs one pixel on each side of the glyphs, hence 2 more in width and in height.
    EXPECT_EQ(b->width, UnicodeTextWidth(u"hi") + 2);
    EXPECT_EQ(b->height, kUnicodeLineHeight + 2);
    EXPECT_EQ(b->y, 480 - 48 - b->height);
    GumpBitmap* p = b->frames[0].picture;
    EXPECT_EQ(p->row(1 + 2)[1], kInk) << "hue 0 draws white";
    EXPECT_EQ(p->row(2)[1], 1) << "the outline above the glyph";
    EXPECT_EQ(journal(), std::vector<std::string>{"hi"});

    CUnicodeBarkGump* hued = CUnicodeBarkGump::Create(nullptr, u"hi", 90, 0, "deu", nullptr);
    EXPECT_STREQ(hued->language, "deu");
    // Entry 30 of the hue's colours is the one used for the glyphs, whereas hue 0 bypasses the
    // table and gives plain white.
    EXPECT_EQ(hued->frames[0].picture->row(3)[1], HueManager::HueColors(90)[30]);
}

TEST_F(Bark, ACoveredTextIsDrawnHalfTransparent)
{
    startBarks();
    CObj* other = world.object(3);
    CBarkGump* under = CBarkGump::Create(mobile, "aaaaaaaaaa", 0, 9, nullptr, 0);  // 50 wide
    paintWorld();
    drawAll();
    const int sx = under->x, sy = under->y;
    std::optional<platform::Frame> f = platform::lastPresentedFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->pixel(sx + 1, sy + 1), kInk);

    // The other object's text is made away from the first one and comes over its middle (5 wide)
    // as its owner walks there.
    world.bounds[other] = Rect{300, 300, 340, 380};
    CBarkGump* over = CBarkGump::Create(other, "a", 0, 9, nullptr, 0);
    ASSERT_FALSE(IsCovered(under));
    // Laying out again does not lift a text clear of others as creating it does, so moving the
    // owner is what brings the two texts to overlap.
    world.bounds[other] = world.bounds[mobile];
    CGumpManager::LayoutBarks();
    ASSERT_TRUE(IsCovered(under));
    EXPECT_FALSE(IsCovered(over));
    drawAll();
    f = platform::lastPresentedFrame();
    uint16_t world0 = worldPixel(sx + 1, sy + 1);
    // The mask 0x7BDE drops the lowest bit of each five-bit channel, so that halving the sum
    // carries nothing into the neighbouring channel. White 0x7FFF over black gives 0x3DEF. The
    // pixel tested lies at the text's left end, outside the part covered, which shows that the
    // whole text fades and not just the overlap.
    EXPECT_EQ(f->pixel(sx + 1, sy + 1), static_cast<uint16_t>((((world0 & 0x7BDE) + (kInk & 0x7BDE)) >> 1) | 1));
    EXPECT_EQ(f->pixel(over->x + 1, over->y + 1), kInk) << "the text on top is drawn as it is";
    delete over;
    drawAll();
    EXPECT_EQ(platform::lastPresentedFrame()->pixel(sx + 1, sy + 1), kInk) << "whole again once uncovered";
    EXPECT_TRUE(worldIntact());
}

// Speakers side by side: a new text that would lie over another object's text stands above it, its
// owner's older texts stacked right above it; it rises past every text it meets on the way, and
// where no room is left above, it stays over its owner.
TEST_F(Bark, ANewTextStandsAboveTheTextOfAnotherObjectItWouldOverlap)
{
    startBarks();
    auto rect = [](const CBarkGump* b) { return Rect{b->x, b->y, b->x + b->width, b->y + b->height}; };
    CObj* beside = world.object(3);
    world.bounds[beside] = Rect{310, 104, 350, 184};  // its anchor (330, 108): 4 pixels lower, 10 right
    CBarkGump* answer = CBarkGump::Create(mobile, "well met", 0, 3, nullptr, 0);
    // Over its own anchor this text would fill rows 101 to 107 and columns 320 to 339, across the
    // answer in rows 97 to 103. It is lifted until its bottom meets the answer's top, to rows 90
    // to 96.
    CBarkGump* said = CBarkGump::Create(beside, "hail", 0, 3, nullptr, 0);
    ASSERT_TRUE(answer && said);
    EXPECT_EQ(said->y, 104 - 2 * kGlyphHeight) << "above the answer, not 4 pixels below its top";
    EXPECT_EQ(said->x, 330 - 2 * kGlyphWidth) << "over its own owner";
    // The new text takes the place just above the answer, top at 90, and pushes the owner's older
    // one up to 83.
    CBarkGump* emote = CBarkGump::Create(beside, "*waves*", 0, 3, nullptr, 0);
    ASSERT_NE(emote, nullptr);
    EXPECT_EQ(emote->y, 104 - 2 * kGlyphHeight);
    EXPECT_EQ(said->y, emote->y - kGlyphHeight) << "the older text of its owner stays stacked above it";
    // The lift is part of the unclamped place too, so it is not a shift made at the edge of the
    // view.
    EXPECT_EQ(said->unclampedY, said->y);
    for (const CBarkGump* b : {said, emote}) EXPECT_FALSE(RectsIntersect(rect(b), rect(answer)));
    EXPECT_FALSE(IsCovered(answer));

    // A third speaker's text meets the answer, and lifted, the texts above it: it rises above all.
    CObj* third = world.object(4);
    world.bounds[third] = Rect{290, 102, 330, 182};
    // It starts at 99, meets the answer and rises to 90, meets the emote and rises to 83, meets
    // the older text there and ends at 76. One check against the first text met would not be
    // enough.
    CBarkGump* more = CBarkGump::Create(third, "hello there", 0, 3, nullptr, 0);
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->y + more->height, said->y);

    // Near the top of the view there is no room above: the text stays over its owner.
    CBarkGump::OwnerGone(mobile);
    CBarkGump::OwnerGone(beside);
    world.bounds[mobile] = world.bounds[beside] = Rect{300, 6, 340, 80};
    CBarkGump* high = CBarkGump::Create(mobile, "x", 0, 3, nullptr, 0);
    // The anchor is at row 10, so the text's top is at 3. Lifting it above the other one would put
    // it at -4, outside the view, and so the overlap is accepted.
    CBarkGump* low = CBarkGump::Create(beside, "y", 0, 3, nullptr, 0);
    ASSERT_TRUE(high && low);
    EXPECT_EQ(low->y, 10 - kGlyphHeight);
    EXPECT_TRUE(RectsIntersect(rect(low), rect(high)));
}

TEST_F(Bark, HoverRaisesAndHighlightsTheTextOfAMobile)
{
    startBarks();
    CBarkGump* b = CBarkGump::Create(mobile, "hi", 0, 9, nullptr, 0);
    // This gump is added later and so lies on top, which gives the hover something to raise the
    // text past.
    TestGump* above = add(0, 0, 10, 10, uint16_t{5});
    b->HandleMouseMove(1, 1);
    EXPECT_EQ(CGumpManager::head(), b);
    const uint16_t highlighted = HueManager::HueColors(CBarkGump::kHighlightHue)[31];
    // Highlighting redraws the text's own picture in another hue, so moving away has to draw it
    // again in the old one.
    EXPECT_EQ(b->frames[0].picture->row(0)[0], highlighted);
    b->HandleMouseMoveAway();
    EXPECT_EQ(b->frames[0].picture->row(0)[0], kInk);
    (void)above;

    CBarkGump* system = static_cast<CBarkGump*>(TextManager::AddSystemText(0, 9, "sys"));
    system->HandleMouseMove(1, 1);
    EXPECT_EQ(system->frames[0].picture->row(0)[0], kInk) << "a system text keeps its hue";
}

TEST_F(Bark, AClickOffersTheOwnerToTheTargetAndADoubleClickActivatesIt)
{
    startBarks();
    barkLinks().targetPick = [this](const CObj* o, TargetPick& pick) {
        pick.kind = TargetPick::WorldObject;
        // Any other owner would yield serial 0, so the check on 0x1234 also proves that the text
        // passed on its own owner.
        pick.serial = o == mobile ? 0x1234u : 0u;
        return true;
    };
    std::vector<CObj*> activated;
    barkLinks().activateObject = [&activated](CObj* o) { activated.push_back(o); };
    CApp& app = theApp();
    std::vector<uint32_t> picked;
    app.BeginTarget();
    app.targetCallback = [&picked](const TargetPick* p) { picked.push_back(p ? p->serial : 0); };

    CBarkGump* b = CBarkGump::Create(mobile, "hi", 0, 3, nullptr, 0);
    b->OnLButtonDown(1, 1);
    b->OnLButtonUp(1, 1);
    // A single click is held back until the double-click time is exceeded, not just reached: at
    // exactly that time a second press could still make it a double click.
    clock.advance(platform::doubleClickTime());
    b->OnMouseUpdate();
    EXPECT_TRUE(picked.empty()) << "not before the double-click time has passed";
    clock.advance(1);
    b->OnMouseUpdate();
    EXPECT_EQ(picked, std::vector<uint32_t>{0x1234u});

    b->OnLButtonDown(1, 1);
    b->OnLButtonUp(1, 1);
    b->OnLButtonDown(1, 1);
    b->OnLButtonUp(1, 1);
    EXPECT_EQ(activated, std::vector<CObj*>{mobile});
    // Waiting out the time once more shows that the first half of the double click left no single
    // click pending.
    clock.advance(platform::doubleClickTime() + 1);
    b->OnMouseUpdate();
    EXPECT_EQ(picked.size(), 1u) << "a double click is no single click";

    // Held past the double-click time it is a drag: no click.
    b->OnLButtonDown(1, 1);
    clock.advance(platform::doubleClickTime() + 1);
    // The button is still down when the time runs out, so this update must not report a click, and
    // the late release must not start one.
    b->OnMouseUpdate();
    b->OnLButtonUp(1, 1);
    EXPECT_EQ(picked.size(), 1u);
    app.CancelTarget();
    // The callback refers to a vector local to this test while the application object lives on, so
    // it must not stay installed.
    app.targetCallback = nullptr;

    b->OnRButtonUp(1, 1);
    EXPECT_TRUE(barks().empty()) << "a right click closes it";
}

TEST_F(Bark, AnOwnersEndTakesItsTextsAndNoOther)
{
    startBarks();
    CObj* other = world.object(3);
    world.bounds[other] = world.bounds[mobile];
    CBarkGump::Create(mobile, "a", 0, 3, nullptr, 0);
    CBarkGump::Create(mobile, "b", 0, 3, nullptr, 0);
    CBarkGump* stays = CBarkGump::Create(other, "c", 0, 3, nullptr, 0);
    CGump* system = TextManager::AddSystemText(0, 3, "d");
    CBarkGump::OwnerGone(mobile);
    std::vector<CBarkGump*> left = barks();
    ASSERT_EQ(left.size(), 2u);
    // The list runs from the front of the gump order, so the system text, made last, comes first.
    EXPECT_EQ(left[0], system);
    EXPECT_EQ(left[1], stays);
    CBarkGump* again = CBarkGump::Create(mobile, "e", 0, 3, nullptr, 0);
    // Chains are found by the owner's address, which a new object may reuse. Had the old chain
    // been kept, this text would link to a deleted one.
    EXPECT_EQ(again->older, nullptr) << "a new chain for the next object at that place";
}

TEST_F(Bark, AnOwnersTextIsNoGumpThatShowsIt)
{
    startBarks();
    CBarkGump::Create(mobile, "hi", 0, 3, nullptr, 0);
    // The text carries the mobile as its owner as well, but the search must pass over it, or a
    // spoken word would count as the mobile's open window.
    EXPECT_EQ(CGumpManager::FindGumpForObject(mobile, false, false, CGumpManager::head()), nullptr);
    TestGump* status = add(0, 0, 10, 10, uint16_t{1});
    status->owner = mobile;
    EXPECT_EQ(CGumpManager::FindGumpForObject(mobile, false, false, CGumpManager::head()), status);
}

TEST_F(Bark, ClosingTheClosableGumpsLeavesTheTexts)
{
    startBarks();
    TextManager::AddSystemText(0, 3, "stays");
    // Texts are linked among the other gumps, so closing them in bulk has to skip texts; those end
    // by age, by a right click or with their owner.
    CGumpManager::CloseClosableGumps();
    EXPECT_EQ(barks().size(), 1u);
}

}  // namespace
}  // namespace gumptest
