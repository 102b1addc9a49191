// Dragging: the pictures chosen for gold, piles, pieces and censored graphics, the picture following
// the mouse, and each drop case with the bytes of its message (ground near and far, a container, a
// pile, a mobile, a container window, a paperdoll slot), refusals with the item kept on the mouse
// while the world cannot send it back, and with the item sent back where it came from (and the line
// for the player) once it can.
#include "gump_fixture.h"
#include "recording_connection.h"

#include "gump/core/drag_gump.h"
#include "gump/core/mouse.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A drop target of a given kind.
class Target : public CGump {
public:
    enum Kind { View, Container, Paperdoll, Other };
    Target(Kind k, int gx, int gy) : CGump(gx, gy, nullptr, nullptr, 0, 100, 100), kind(k) {}
    bool IsPointInside(int px, int py) override { return px >= 0 && py >= 0 && px < width && py < height; }
    bool IsDropTarget() const override { return true; }
    bool IsContainerGump() const override { return kind == Container; }
    bool IsPaperdollGump() const override { return kind == Paperdoll; }
    Kind kind;
};

class Drag : public gumptest::GumpTest {
protected:
    std::vector<int> sounds;
    testkit::RecordingConnection conn;

    void SetUp() override
    {
        GumpTest::SetUp();
        dragLinks() = DragLinks{};
        dragLinks().playSound = [this](int s) { sounds.push_back(s); };
        gumpLinks().releaseCaptureIf = [](CGump* g) { MouseManager::ReleaseCaptureIf(g); };
        gumpLinks().setCapture = [](CGump* g) { MouseManager::SetCapture(g); };
    }
    void TearDown() override
    {
        dragLinks() = DragLinks{};
        GumpTest::TearDown();
    }
    static DragItem coins(int amount)
    {
        DragItem d;
        d.graphic = 3821;
        d.serial = 0x40000005;
        d.amount = static_cast<uint16_t>(amount);
        d.tileFlags = dragflag::Stackable;
        d.gold = true;
        return d;
    }
    // A drag gump made with the mouse at (mx, my), its own art missing (a 1 x 1 art 0 stands in).
    CDragGump* lift(const DragItem& item, int mx = 30, int my = 20)
    {
        mouseX = mx;
        mouseY = my;
        return new CDragGump(item);
    }
    // The left button released over screen point (sx, sy) while the gump drags.
    static void release(CDragGump* g, int sx, int sy)
    {
        int gx = sx, gy = sy;
        g->ScreenToGumpCoords(gx, gy);
        g->OnLButtonUp(gx, gy);
    }
    bool alive(CDragGump* g) const
    {
        for (CGump* h = CGumpManager::head(); h; h = h->next)
            if (h == g) return true;
        return false;
    }
};

TEST_F(Drag, PictureChoices)
{
    struct Case {
        DragItem item;
        bool censor;
        int32_t art;
        bool pile;
    } cases[] = {
        {coins(1), false, 0x4000 + 3821, false},
        {coins(3), false, 0x4000 + 3822, false},
        {coins(5), false, 0x4000 + 3822, false},
        {coins(6), false, 0x4000 + 3823, false},
    };
    for (const Case& c : cases) {
        bool pile = true;
        EXPECT_EQ(CDragGump::PictureArt(c.item, pile), c.art) << c.item.amount;
        EXPECT_EQ(pile, c.pile);
    }
    DragItem arrows;
    arrows.graphic = 3903;
    arrows.amount = 2;
    arrows.tileFlags = dragflag::Stackable;
    bool pile = false;
    EXPECT_EQ(CDragGump::PictureArt(arrows, pile), 0x4000 + 3903);
    EXPECT_TRUE(pile) << "two of a stackable item";
    arrows.amount = 1;
    CDragGump::PictureArt(arrows, pile);
    EXPECT_FALSE(pile);
    DragItem flesh;
    flesh.graphic = 7390;
    flesh.flesh = true;
    config().CensorFlesh = true;
    EXPECT_EQ(CDragGump::PictureArt(flesh, pile), CDragGump::kFleshArt);
    config().CensorFlesh = false;
    EXPECT_EQ(CDragGump::PictureArt(flesh, pile), 0x4000 + 7390);
}

TEST_F(Drag, APileIsDrawnTwiceFivePixelsApartAndCentredOnTheMouse)
{
    datagen::Picture p(10, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) p.set(x, y, 0x1234);
    addStatic(0x4000 + 3903, p);
    startGumps(200, 150);
    DragItem arrows;
    arrows.graphic = 3903;
    arrows.amount = 2;
    arrows.tileFlags = dragflag::Stackable;
    CDragGump* g = lift(arrows, 100, 60);
    EXPECT_EQ(g->width, 15);
    EXPECT_EQ(g->height, 13);
    EXPECT_EQ(g->x, 100 - 7);
    EXPECT_EQ(g->y, 60 - 6);
    EXPECT_EQ(MouseManager::capture(), g);
    const GumpBitmap* pic = g->framePicture(0);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->pixels()[0], 0x1234);
    EXPECT_EQ(pic->pixels()[12 * 15 + 14], 0x1234) << "the second copy at (5, 5)";
    EXPECT_EQ(pic->pixels()[12 * 15 + 0], 0) << "transparent beside it";
    // The picture follows the mouse.
    g->OnMouseDrag(20, 20);
    EXPECT_EQ(g->x, 93 + 20 - 7);
    delete g;
    EXPECT_EQ(MouseManager::capture(), nullptr);
}

TEST_F(Drag, DropsOnTheGameViewSendTheirMessages)
{
    datagen::Picture p(10, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) p.set(x, y, 0x0421);
    addStatic(0x4000 + 3822, p);
    startGumps(200, 150);
    ASSERT_TRUE(conn.open());
    auto* view = new Target(Target::View, 0, 0);
    CGumpManager::AddGump(view);
    CGumpManager::setGameView(view);
    DropObject under;
    dragLinks().objectAt = [&](int, int) { return under; };
    GroundDrop ground = GroundDrop::Place;
    dragLinks().groundDrop = [&](int, int, int& tx, int& ty, int& z) {
        tx = 1001;
        ty = 1002;
        z = 7;
        return ground;
    };
    auto drop = [&](const DragItem& item) {
        CDragGump* g = lift(item);
        release(g, 50, 50);
        return g;
    };

    // A mobile: into it.
    under = DropObject{};
    under.kind = DropObject::Mobile;
    under.serial = 0x00000022;
    CDragGump* g = drop(coins(3));
    EXPECT_FALSE(alive(g));
    std::vector<Bytes> sent = conn.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{0x08, 0x40, 0, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0x22}));

    // A pile of the same graphic and hue: onto its place.
    under = DropObject{};
    under.kind = DropObject::Item;
    under.serial = 0x40000009;
    under.graphic = 3821;
    under.amount = 40;
    under.tileFlags = dragflag::Stackable;
    under.x = 0x0102;
    under.y = 0x0304;
    under.z = 5;
    g = drop(coins(3));
    sent = conn.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{0x08, 0x40, 0, 0, 5, 0x01, 0x02, 0x03, 0x04, 5, 0x40, 0, 0, 9}));

    // A container object whose window's item area is large enough.
    under = DropObject{};
    under.kind = DropObject::Container;
    under.serial = 0x4000000A;
    under.graphic = 0x0E75;
    g = drop(coins(3));
    sent = conn.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{0x08, 0x40, 0, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0x40, 0, 0, 0x0A}));

    // Too small an item area bounces, and the item stays on the mouse.
    dragLinks().containerItemArea = [](uint16_t, int& w, int& h) { w = h = 0; };
    g = drop(coins(3));
    EXPECT_TRUE(alive(g));
    EXPECT_EQ(sounds, std::vector<int>{81});
    EXPECT_TRUE(conn.take().empty());
    delete g;
    dragLinks().containerItemArea = nullptr;

    // The ground near: at the tile and height the world gives; far (or out of sight): refused.
    under = DropObject{};
    g = drop(coins(3));
    sent = conn.take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{0x08, 0x40, 0, 0, 5, 0x03, 0xE9, 0x03, 0xEA, 7, 0xFF, 0xFF, 0xFF, 0xFF}));
    ground = GroundDrop::Refused;
    g = drop(coins(3));
    EXPECT_TRUE(alive(g));
    EXPECT_EQ(sounds.size(), 2u);
    EXPECT_TRUE(conn.take().empty());
    delete g;

    // An object out of reach, or an item that is no surface: refused.
    under.kind = DropObject::Item;
    under.inReach = false;
    g = drop(coins(3));
    EXPECT_TRUE(alive(g));
    delete g;
    EXPECT_EQ(sounds.size(), 3u);
}

TEST_F(Drag, DropsOnWindows)
{
    startGumps(300, 200);
    ASSERT_TRUE(conn.open());
    auto* container = new Target(Target::Container, 0, 0);
    auto* doll = new Target(Target::Paperdoll, 150, 0);
    CGumpManager::AddGump(container);
    CGumpManager::AddGump(doll);
    std::vector<std::pair<int, int>> dropped;
    bool accept = true;
    dragLinks().containerOwnerInReach = [](CGump*) { return true; };
    dragLinks().dropHeldItem = [&](CGump*, int x, int y) {
        dropped.push_back({x, y});
        return accept;
    };
    std::vector<int> lit;
    dragLinks().paperdollLayerFree = [](CGump*, int) { return true; };
    dragLinks().setPaperdollHighlight = [&](CGump*, int layer) { lit.push_back(layer); };
    dragLinks().paperdollMobileSerial = [](CGump*) { return 0x11u; };

    CDragGump* g = lift(coins(2));
    release(g, 10, 12);
    EXPECT_FALSE(alive(g));
    EXPECT_EQ(dropped, (std::vector<std::pair<int, int>>{{10, 12}}));
    accept = false;
    g = lift(coins(2));
    release(g, 10, 12);
    EXPECT_TRUE(alive(g)) << "the window refused it";
    EXPECT_EQ(sounds, std::vector<int>{81});
    delete g;

    // A wearable item over a free slot lights it; dropping there equips.
    DragItem shirt;
    shirt.graphic = 0x1517;
    shirt.serial = 0x40000077;
    shirt.tileFlags = dragflag::Wearable;
    shirt.layer = 5;
    g = lift(shirt, 200, 50);
    EXPECT_EQ(g->highlightTarget, doll);
    EXPECT_EQ(lit, std::vector<int>{5});
    release(g, 200, 50);
    EXPECT_FALSE(alive(g));
    EXPECT_EQ(lit, (std::vector<int>{5, -1}));
    std::vector<Bytes> sent = conn.take();
    ASSERT_EQ(sent.size(), 1u) << "the container window's drops send nothing themselves";
    EXPECT_EQ(sent[0], (Bytes{0x13, 0x40, 0, 0, 0x77, 5, 0, 0, 0, 0x11}));
}

// Each refusal with the world able to send the item back: the sound, the item sent back, the drag
// over, and the line the client says for it where it has one.
struct Refusal {
    const char* what;
    Target::Kind target;  // what the release is over
    DropObject::Kind object;  // on the game view: what lies under the point
    bool inReach;
    GroundDrop ground;
    bool ownerInReach;  // a container window's owner
    const char* line;   // null: none
};
void PrintTo(const Refusal& r, std::ostream* out) { *out << r.what; }

class DragRefusal : public Drag, public testing::WithParamInterface<Refusal> {};

TEST_P(DragRefusal, SendsTheItemBackWithItsLineAndEndsTheDrag)
{
    const Refusal& r = GetParam();
    startGumps(200, 150);
    auto* target = new Target(r.target, 0, 0);
    CGumpManager::AddGump(target);
    if (r.target == Target::View) CGumpManager::setGameView(target);
    dragLinks().objectAt = [&r](int, int) {
        DropObject o;
        o.kind = r.object;
        o.inReach = r.inReach;
        return o;
    };
    dragLinks().groundDrop = [&r](int, int, int&, int&, int&) { return r.ground; };
    dragLinks().containerOwnerInReach = [&r](CGump*) { return r.ownerInReach; };
    dragLinks().dropHeldItem = [](CGump*, int, int) { return false; };
    int returned = 0;
    bool canReturn = true;
    std::vector<std::string> lines;
    dragLinks().returnHeldItem = [&] {
        ++returned;
        return canReturn;
    };
    dragLinks().showSystemText = [&lines](const char* text) { lines.push_back(text); };

    CDragGump* g = lift(coins(3));
    release(g, 50, 50);
    EXPECT_EQ(sounds, std::vector<int>{kDropRefusedSound});
    EXPECT_EQ(returned, 1);
    EXPECT_FALSE(alive(g)) << "nothing stays on the mouse";
    EXPECT_EQ(lines, r.line ? std::vector<std::string>{r.line} : std::vector<std::string>{});

    // What has nowhere to go back to stays on the mouse, without a line.
    canReturn = false;
    lines.clear();
    g = lift(coins(3));
    release(g, 50, 50);
    EXPECT_TRUE(alive(g));
    EXPECT_TRUE(lines.empty());
    delete g;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DragRefusal,
    testing::Values(
        Refusal{"AMobileOutOfReach", Target::View, DropObject::Mobile, false, GroundDrop::Place, true, CDragGump::kTooFarText},
        Refusal{"AnItemThatIsNoSurface", Target::View, DropObject::Item, true, GroundDrop::Place, true, nullptr},
        Refusal{"GroundTooFar", Target::View, DropObject::None, true, GroundDrop::TooFar, true, CDragGump::kTooFarText},
        Refusal{"GroundOutOfSight", Target::View, DropObject::None, true, GroundDrop::OutOfSight, true,
                CDragGump::kOutOfSightText},
        Refusal{"GroundOnAnImpassableThing", Target::View, DropObject::None, true, GroundDrop::Refused, true, nullptr},
        Refusal{"AContainerWindowOutOfReach", Target::Container, DropObject::None, true, GroundDrop::Place, false,
                CDragGump::kTooFarText},
        Refusal{"AContainerWindowThatRefuses", Target::Container, DropObject::None, true, GroundDrop::Place, true, nullptr},
        Refusal{"AnotherWindow", Target::Other, DropObject::None, true, GroundDrop::Place, true, nullptr}),
    [](const testing::TestParamInfo<Refusal>& i) { return std::string(i.param.what); });

TEST_F(Drag, TheGreetingCardEndsOnAnyDrop)
{
    startGumps(200, 150);
    auto* view = new Target(Target::View, 0, 0);
    CGumpManager::AddGump(view);
    CGumpManager::setGameView(view);
    config().EnableMessenger = true;
    mouseX = mouseY = 50;
    auto* g = new CDragGump(int32_t{0});
    g->greetingCard = 1;
    release(g, 50, 50);
    EXPECT_FALSE(alive(g));
    EXPECT_TRUE(sounds.empty());
}

}  // namespace
