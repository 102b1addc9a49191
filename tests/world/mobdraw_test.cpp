// Drawing world objects, compared by pixels on small fixtures: the layers of a human in the order of
// its direction, hidden layers and the hiding robe, notoriety highlights and the grey of hidden
// mobiles and ghosts, shadows, mounts, corpses with what the dead wore, the bands below a monster's
// ground line, the bounds and band shift, and the span a static is drawn with by its tile flags and
// hue.
#include "mobile_fixture.h"

#include "config/config.h"
#include "gfx/spans.h"
#include "world/model/landtile.h"
#include "world/model/mapmanager.h"
#include "world/model/objectmanager.h"
#include "appstate/app.h"

namespace {

using worldtest::MobileTest;
namespace dg = datagen;

constexpr int kTunic = 0x1000, kCloak = 0x1001, kShield = 0x1002, kRobe = 8270, kBeard = 0x1004, kMount = 0x1005;
constexpr int kBodyIndex = 40, kTunicIndex = 50, kCloakIndex = 60, kShieldIndex = 70, kRobeIndex = 80, kBeardIndex = 90,
              kMountIndex = 20;

// A human of 8 x 30 with a tunic over its upper third, a cloak over all of it and a shield over its
// lower third, each in a colour of its own, in every direction.
class LayersTest : public MobileTest {
public:
    void SetUp() override
    {
        MobileTest::SetUp();
        addAllColumns(400, 4, block(8, 30, kBodyIndex, 4));
        addAllColumns(500, 4, block(8, 10, kTunicIndex, 4, 20));
        addAllColumns(501, 4, block(8, 30, kCloakIndex, 4));
        addAllColumns(502, 4, block(8, 10, kShieldIndex, 4));
        addAllColumns(503, 4, block(4, 4, kRobeIndex, 2, 40));
        addAllColumns(504, 4, block(8, 6, kBeardIndex, 4, 24));
        addAllColumns(400, 25, block(8, 30, kBodyIndex, 4));  // riding, at rest
        addAllColumns(200, 2, block(30, 12, kMountIndex, 15));
        worn(kTunic, 5, 500);
        worn(kCloak, 20, 501);
        worn(kShield, 2, 502);
        worn(kRobe, 22, 503);
        worn(kBeard, 16, 504);
        worn(kMount, 25, 200);
        open();
    }
};

TEST_F(LayersTest, EachDirectionDrawsTheLayersInItsOwnOrder)
{
    CMobile* m = mobileAt(5, 400, kX, kY, 0, 3);
    wear(m, 0x40000001, kTunic, 5);
    wear(m, 0x40000002, kCloak, 20);
    wear(m, 0x40000003, kShield, 2);
    // Upper third: tunic and cloak; lower third: cloak and shield.
    struct Case {
        int direction, upper, lower;
    } cases[] = {{3, kTunicIndex, kShieldIndex}, {4, kCloakIndex, kShieldIndex}, {1, kCloakIndex, kShieldIndex},
                 {7, kCloakIndex, kCloakIndex}, {0, kCloakIndex, kCloakIndex}, {6, kCloakIndex, kCloakIndex}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        m->lightByte = static_cast<uint8_t>(c.direction);
        m->AddToDrawList();
        render();
        auto [gx, gy] = groundOf(*m);
        EXPECT_EQ(DrawManager::ViewPixel(gx, gy - 25), colour(c.upper));
        EXPECT_EQ(DrawManager::ViewPixel(gx, gy - 15), colour(kCloakIndex));
        EXPECT_EQ(DrawManager::ViewPixel(gx, gy - 5), colour(c.lower));
    }
}

TEST_F(LayersTest, CoveredLayersAndHairUnderTheHidingRobeAreNotDrawn)
{
    CDynamicObj* slots[kMobileLayers] = {};
    CDynamicObj* any = NewDynamicObj(0x40000010, kTunic, 0);
    CDynamicObj* robe = NewDynamicObj(0x40000011, kRobe, 0);
    for (int layer = 0; layer < kMobileLayers; ++layer) EXPECT_FALSE(IsLayerHidden(layer, slots)) << layer;
    slots[24] = any;
    EXPECT_TRUE(IsLayerHidden(3, slots) && IsLayerHidden(4, slots) && !IsLayerHidden(5, slots));
    slots[24] = nullptr;
    slots[22] = any;
    EXPECT_TRUE(IsLayerHidden(13, slots) && IsLayerHidden(19, slots) && !IsLayerHidden(11, slots));
    slots[22] = robe;
    EXPECT_TRUE(IsLayerHidden(11, slots) && !IsLayerHidden(16, slots));
    any->Release();
    robe->Release();

    CMobile* m = mobileAt(5, 400, kX, kY, 0, 3);
    wear(m, 0x40000001, kBeard, 16);
    render();
    auto [gx, gy] = groundOf(*m);
    EXPECT_EQ(DrawManager::ViewPixel(gx, gy - 26), colour(kBeardIndex));
    EXPECT_TRUE(CObj::IsHair(m->layers[16]));
    // The robe with graphic 8270 hides the beard (a hair item) though its layer is not covered.
    wear(m, 0x40000002, kRobe, 22);
    m->AddToDrawList();
    render();
    EXPECT_EQ(DrawManager::ViewPixel(gx, gy - 26), colour(kBodyIndex));
    EXPECT_EQ(DrawManager::ViewPixel(gx, gy - 42), colour(kRobeIndex));
}

TEST_F(LayersTest, TheMountIsDrawnBeforeTheRiderAndWidensTheBounds)
{
    CMobile* m = mobileAt(5, 400, kX, kY, 0, 3);
    int32_t sx = 0, gy = 0;
    m->GetScreenPos(sx, gy);
    const Rect alone = m->bounds();
    EXPECT_EQ(alone.left, sx - 4);
    EXPECT_EQ(alone.top, gy - 30);
    EXPECT_EQ(alone.bottom, gy);
    EXPECT_EQ(alone.right, sx + 4 + 15) << "room for the shadow: half the height";
    Rect frameOnly;
    m->GetFrameBounds(frameOnly);
    EXPECT_EQ(frameOnly.right, sx + 4);

    wear(m, 0x40000001, kMount, 25);
    m->AddToDrawList();
    EXPECT_EQ(m->left, sx - 15);
    EXPECT_EQ(m->right, sx - 15 + 30 + 15) << "the mount's width and half of it";
    render();
    auto [vx, vy] = groundOf(*m);
    EXPECT_EQ(DrawManager::ViewPixel(vx, vy - 5), colour(kBodyIndex));
    EXPECT_EQ(DrawManager::ViewPixel(vx - 10, vy - 5), colour(kMountIndex));
    EXPECT_EQ(DrawManager::ViewPixel(vx + 10, vy - 5), colour(kMountIndex));
}

// Highlights and greys, with the mouse-over mobile, war mode, the combatant, hiding and ghosts.
class HueTest : public MobileTest {
public:
    void SetUp() override
    {
        MobileTest::SetUp();
        addAllColumns(400, 4, block(8, 30, kBodyIndex, 4));
        dg::AnimFrameImage t = block(8, 10, kTunicIndex, 4, 20);
        for (int x = 0; x < 8; ++x) t.set(x, 0, 110);  // a grey top row
        addAllColumns(500, 4, t);
        worn(kTunic, 5, 500);
        worn(kPartialTunic, 5, 500, TileFlag::PartialHue);
        open();
    }
    static constexpr int kPartialTunic = 0x1006;
    uint16_t body(const CMobile& m) const
    {
        auto [gx, gy] = groundOf(m);
        return DrawManager::ViewPixel(gx, gy - 5);
    }
    uint16_t tunic(const CMobile& m) const
    {
        auto [gx, gy] = groundOf(m);
        return DrawManager::ViewPixel(gx, gy - 25);
    }
};

TEST_F(HueTest, NotorietyHuesComeFromTheConfiguredTable)
{
    auto* m = new CMobile(5, 400, 0);
    const int expected[] = {0, 89, 63, 946, 946, 144, 34, 0, 0};
    for (int n = 0; n < 9; ++n) {
        m->notoriety = n;
        EXPECT_EQ(GetNotorietyHue(m), expected[n]) << n;
    }
    m->notoriety = 105;
    EXPECT_EQ(GetNotorietyHue(m), 144) << "read modulo 100";
    config().HighlightHue[5] = 1234;
    EXPECT_EQ(GetNotorietyHue(m), 1234);
    config().HighlightHue[5] = 144;
    EXPECT_EQ(GetNotorietyHue(nullptr), 0);
    delete m;
}

TEST_F(HueTest, AHighlightedMobileAtWarTheCombatantHiddenMobilesAndGhostsChangeTheHue)
{
    CMobile* m = mobileAt(5, 400, kX, kY, 0, 3);
    m->hue = 200;
    wear(m, 0x40000001, kTunic, 5, 300);
    m->notoriety = 6;
    render();
    EXPECT_EQ(body(*m), hued(200, colour(kBodyIndex)));
    EXPECT_EQ(tunic(*m), hued(300, colour(kTunicIndex)));

    // Under the mouse it is highlighted only while the player is at war (or a target is asked for).
    mobileDrawHooks().mouseOverMobile = [m] { return m; };
    render();
    EXPECT_EQ(body(*m), hued(200, colour(kBodyIndex)));
    CObjectManager::player->warMode = 1;
    render();
    EXPECT_EQ(body(*m), hued(34, colour(kBodyIndex)));
    EXPECT_EQ(tunic(*m), hued(34, colour(kTunicIndex)));
    CObjectManager::player->warMode = 0;
    mobileDrawHooks().mouseOverMobile = nullptr;
    // A notoriety outside 0-6 highlights with entry 0: the mobile's own hues.
    CObjectManager::combatantSerial = 5;
    m->notoriety = 7;
    render();
    EXPECT_EQ(body(*m), hued(200, colour(kBodyIndex)));
    m->notoriety = 1;
    render();
    EXPECT_EQ(body(*m), hued(89, colour(kBodyIndex)));
    CObjectManager::combatantSerial = 0;

    m->statusFlags = StatusFlag::Hidden;
    render();
    EXPECT_EQ(body(*m), hued(995, colour(kBodyIndex)));
    EXPECT_EQ(tunic(*m), hued(995, colour(kTunicIndex)));
    m->statusFlags = 0;
    CObjectManager::player->SetGraphic(402);
    render();
    EXPECT_EQ(body(*m), hued(995, colour(kBodyIndex)));
    EXPECT_EQ(tunic(*m), hued(995, colour(kTunicIndex)));
}

TEST_F(HueTest, AWornItemWhoseTileDataAsksForAPartialHueHuesOnlyItsGreys)
{
    CMobile* m = mobileAt(5, 400, kX, kY, 0, 3);
    wear(m, 0x40000001, kPartialTunic, 5, 300);
    render();
    auto [gx, gy] = groundOf(*m);
    EXPECT_EQ(DrawManager::ViewPixel(gx, gy - 30), hued(300, colour(110)));
    EXPECT_EQ(DrawManager::ViewPixel(gx, gy - 25), colour(kTunicIndex));
}

// Shadows over land: a human casts one, body 21 does not, a hidden player does not.
class ShadowTest : public MobileTest {
public:
    static constexpr uint16_t kLand = dg::rgb555(10, 20, 30);
    void SetUp() override
    {
        MobileTest::SetUp();
        addAllColumns(400, 4, block(8, 30, kBodyIndex, 4));
        addAllColumns(21, 1, block(8, 30, kBodyIndex, 4));
        art.push_back(dg::Item{3, dg::encodeLandArt(dg::Picture(44, 44, kLand)), 0});
        open();
        for (int y = kY - 2; y <= kY + 2; ++y)
            for (int x = kX - 2; x <= kX + 2; ++x) NewLandTile(3, x, y, 0)->AddToDrawList();
    }
    // The pixel right of the lowest row, which only the shadow of that row covers.
    static uint16_t beside(const CMobile& m)
    {
        auto [gx, gy] = groundOf(m);
        return DrawManager::ViewPixel(gx + 4, gy - 1);
    }
};

TEST_F(ShadowTest, HumansCastShadowsSomeBodiesAndAHiddenPlayerDoNot)
{
    const uint16_t shaded = (kLand >> 1) & 0x3DEF;
    CMobile* human = mobileAt(5, 400, kX, kY, 0, 3);
    render();
    EXPECT_EQ(beside(*human), shaded);
    EXPECT_EQ(DrawManager::ViewPixel(groundOf(*human).first + 5, groundOf(*human).second - 1), kLand);
    human->Release();

    CMobile* shadowless = mobileAt(6, 21, kX, kY, 0, 3);
    render();
    EXPECT_EQ(beside(*shadowless), kLand);
    shadowless->Release();

    CPlayerMobile* p = CObjectManager::player;
    p->SetGraphic(400);
    p->standing = 1;
    p->lightByte = 3;
    p->AddToWorld(kX, kY, 0);
    render();
    EXPECT_EQ(beside(*p), shaded);
    p->statusFlags = StatusFlag::Hidden;
    p->AddToDrawList();
    render();
    EXPECT_EQ(beside(*p), kLand);
    EXPECT_EQ(DrawManager::ViewPixel(groundOf(*p).first, groundOf(*p).second - 1), hued(995, colour(kBodyIndex)));
}

// A human whose standing group is missing from the data and whose war stance is there: it shows
// nothing while it stands, and shows up at the next movement update once it shows the war stance
// (the war flag alone files nothing again); when the stance it shows goes missing again, the next
// update redraws all of its old bounds, even where a draw in between covered only part of them.
class MissingFrameTest : public MobileTest {
public:
    static constexpr uint16_t kLand = dg::rgb555(10, 20, 30);
    void SetUp() override
    {
        MobileTest::SetUp();
        addAllColumns(400, 7, block(8, 30, kBodyIndex, 4));  // the war stance only
        art.push_back(dg::Item{3, dg::encodeLandArt(dg::Picture(44, 44, kLand)), 0});
        open();
        for (int y = kY - 2; y <= kY + 2; ++y)
            for (int x = kX - 2; x <= kX + 2; ++x) NewLandTile(3, x, y, 0)->AddToDrawList();
    }
    static void update()
    {
        CObjectManager::UpdateMovement();
        DrawManager::DrawDirtyRects();
    }
};

TEST_F(MissingFrameTest, AMobileShowsUpOnceItsFrameIsThereAndLeavesNoStaleBounds)
{
    MapManager::mapX = kX;  // in range of the map's centre
    MapManager::mapY = kY;
    CMobile* m = mobileAt(5, 400, kX, kY, 0, 3);
    m->lastMoveTime = theApp().frameTick();  // no idle action
    render();
    auto [gx, gy] = groundOf(*m);
    EXPECT_EQ(DrawManager::ViewPixel(gx, gy - 5), kLand) << "no standing frame: nothing drawn";
    EXPECT_EQ(m->right - m->left, 0) << "point bounds";
    update();
    EXPECT_EQ(DrawManager::ViewPixel(gx, gy - 5), kLand);

    m->SetStatusFlags(StatusFlag::WarMode);
    update();
    EXPECT_EQ(DrawManager::ViewPixel(gx, gy - 5), colour(kBodyIndex)) << "the war stance is drawn";
    EXPECT_EQ(DrawManager::ViewPixel(gx, gy - 25), colour(kBodyIndex));
    EXPECT_EQ(m->right - m->left, 8 + 30 / 2) << "the frame and its shadow";

    // Out of war: a draw of the figure's top half finds no frame; the update redraws the rest.
    m->SetStatusFlags(0);
    DrawManager::DirtyRect(Rect{gx - 10, gy - 40, gx + 10, gy - 20});
    DrawManager::DrawDirtyRects();
    EXPECT_EQ(DrawManager::ViewPixel(gx, gy - 25), kLand);
    update();
    EXPECT_EQ(DrawManager::ViewPixel(gx, gy - 5), kLand) << "no stale lower half";
    EXPECT_EQ(m->right - m->left, 0) << "point bounds again";
}

// A monster reaching below its ground line is cut there in its own cell and finished by its band,
// which is drawn after the land of the cell in front.
class BandTest : public MobileTest {
public:
    static constexpr uint16_t kLand = dg::rgb555(10, 20, 30);
    void SetUp() override
    {
        MobileTest::SetUp();
        addAllColumns(200, 2, block(10, 30, kBodyIndex, 5, -8));  // 8 rows below the ground line
        art.push_back(dg::Item{3, dg::encodeLandArt(dg::Picture(44, 44, kLand)), 0});
        open();
        for (int y = kY - 2; y <= kY + 3; ++y)
            for (int x = kX - 2; x <= kX + 3; ++x) NewLandTile(3, x, y, 0)->AddToDrawList();
    }
};

TEST_F(BandTest, AMonsterBelowItsGroundLineIsCutThereAndFinishedByItsBand)
{
    CMobile* m = mobileAt(5, 200, kX, kY, 0, 3);
    ASSERT_NE(m->bigMobComponents, nullptr);
    EXPECT_EQ(m->bottom, m->groundLine + 8);
    EXPECT_EQ(m->bigMobComponents->locX, kX + 1);
    EXPECT_EQ(m->bigMobComponents->locY, kY + 1);
    render();
    auto [gx, gy] = groundOf(*m);
    EXPECT_EQ(DrawManager::ViewPixel(gx, gy - 3), colour(kBodyIndex));
    EXPECT_EQ(DrawManager::ViewPixel(gx, gy + 4), colour(kBodyIndex)) << "the band's part, over the land in front";
    EXPECT_EQ(DrawManager::ViewPixel(gx, gy + 9), kLand);
}

class WideTest : public MobileTest {
public:
    void SetUp() override
    {
        MobileTest::SetUp();
        addAllColumns(400, 4, block(100, 20, kBodyIndex, 10));
        open();
    }
};

TEST_F(WideTest, AWideSpriteIsFiledAlongItsDiagonalByTheShiftOfItsBodyFrame)
{
    CMobile* m = mobileAt(5, 400, kX, kY, 0, 3);
    // The frame reaches 90 pixels right of the ground point: (90 + 22) / 44 = 2 cells.
    EXPECT_EQ(m->bandShift, 2);
    EXPECT_EQ(cell(kX + 2, kY - 2).back(), m);
    m->RemoveFromDrawList();
    EXPECT_TRUE(cell(kX + 2, kY - 2).empty());
    EXPECT_TRUE(ringConsistent());
}

// Corpses show the fixed frame of the death animation and what the dead wore.
class CorpseTest : public MobileTest {
public:
    void SetUp() override
    {
        MobileTest::SetUp();
        std::vector<std::optional<dg::AnimFrameImage>> frames(6);
        frames[5] = block(30, 8, kBodyIndex, 15);
        for (int column = 0; column < 5; ++column) addGroup(400, 21, column, frames);
        frames[5] = block(10, 4, kTunicIndex, 5, 2);
        for (int column = 0; column < 5; ++column) addGroup(500, 21, column, frames);
        worn(kTunic, 5, 500);
        open();
    }
};

TEST_F(CorpseTest, ACorpseShowsItsDeathFrameWithTheItemsTheDeadWoreUnlessItsMobileIsStillDying)
{
    auto* corpse = new CCorpse(0x40000100, 8198);
    corpse->amount = 400;
    corpse->lightByte = 3;
    CDynamicObj* shirt = CObjectManager::CreateInContainer(0x40000101, kTunic, 0, 1, 0, 0, 0x40000100, 500);
    ASSERT_NE(shirt, nullptr);
    corpse->SetEquipmentSerial(5, 0x40000101);
    corpse->AddToWorld(kX, kY, 0);
    int32_t sx = 0, gy = 0;
    corpse->GroundPoint(sx, gy);
    EXPECT_EQ(corpse->left, sx - 15);
    EXPECT_EQ(corpse->right, sx + 15);
    EXPECT_EQ(corpse->top, gy - 8);
    render();
    const int vx = sx - DrawManager::scrollX, vy = gy - DrawManager::scrollY;
    EXPECT_EQ(DrawManager::ViewPixel(vx - 10, vy - 2), colour(kBodyIndex));
    EXPECT_EQ(DrawManager::ViewPixel(vx, vy - 4), hued(500, colour(kTunicIndex)));

    CObjectManager::AddDeathEntry(0x40000100, 0x80000009, 3, 0);
    render();
    EXPECT_EQ(DrawManager::ViewPixel(vx - 10, vy - 2), 0) << "its mobile is still dying";
    CObjectManager::RemoveDeathEntry(0x40000100, 0, true);
    corpse->amount = 1000;
    corpse->AddToDrawList();
    EXPECT_EQ(corpse->left, corpse->right);
    render();
    EXPECT_EQ(DrawManager::ViewPixel(vx - 10, vy - 2), 0) << "bodies from 1000 are not drawn";
}

// Statics and items: the span callback chosen by the tile flags and the hue.
class SpanTest : public MobileTest {
public:
    static constexpr uint16_t kLand = dg::rgb555(8, 16, 24);
    static constexpr uint16_t kArtColour = dg::rgb555(20, 12, 6);
    static constexpr uint16_t kArtGrey = dg::rgb555(18, 18, 18);
    static constexpr int kGraphic = 0x0300;
    void SetUp() override
    {
        MobileTest::SetUp();
        dg::Picture p(10, 10, kArtColour);
        for (int x = 0; x < 10; ++x) p.set(x, 0, kArtGrey);
        art.push_back(dg::Item{0x4000 + kGraphic, dg::encodeStaticArt(p), 0});
        art.push_back(dg::Item{3, dg::encodeLandArt(dg::Picture(44, 44, kLand)), 0});
        items[kGraphic].amount = 1;
        open();
        NewLandTile(3, kX, kY, 0)->AddToDrawList();
    }
    // The view position of pixel (u, v) of the item's art.
    static std::pair<int, int> artPixel(const CObj& o, int u, int v)
    {
        return {o.left - DrawManager::scrollX + u, o.top - DrawManager::scrollY + v};
    }
};

TEST_F(SpanTest, TheSpanFollowsTheTileFlagsAndTheHue)
{
    CDynamicObj* o = NewDynamicObj(0x40000001, kGraphic, 0);
    o->AddToWorld(kX, kY, 0);
    auto through = [](SpanCallback span, uint16_t under, uint16_t source, int hueIndex) {
        SetSpanHue(hueIndex);
        uint16_t t = under;
        span(&t, &source, 1);
        return t;
    };
    struct Case {
        uint32_t flags;
        uint16_t hue;
        SpanCallback span;
    } cases[] = {
        {0, 0, CopyWords},
        {TileFlag::PartialHue, 0, CopyWords},
        {TileFlag::Foliage, 0, CopyWords},
        {0, 5, HueSpan},
        {TileFlag::Foliage, 5, HueSpan},
        {TileFlag::Translucent, 0, TranslucentSpan},
        {TileFlag::Translucent | TileFlag::PartialHue, 0, TranslucentSpan},
        {TileFlag::Translucent, 5, HueTranslucentSpan},
        {TileFlag::Translucent | TileFlag::Foliage, 0, FaintSpan},
        {TileFlag::PartialHue, 5, PartialHueSpan},
        {TileFlag::PartialHue | TileFlag::Foliage, 5, PartialHueSpan},
        {TileFlag::PartialHue | TileFlag::Translucent, 5, PartialHueTranslucentSpan},
        {TileFlag::Translucent | TileFlag::Foliage, 5, CopyWords},
        {0, 0x8005, HueSpan},   // the partial-hue bit is not part of the hue number
        {0, 3001, CopyWords},  // no such hue: drawn without
    };
    CPlayerMobile* p = CObjectManager::player;
    p->AddToWorld(kX - 3, kY - 3, 0);  // (foliage is only hidden in front of the player)
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " hue " << c.hue);
        itemTileForWrite(kGraphic).flags = c.flags;
        o->hue = c.hue;
        render();
        int index = (c.hue & 0x3FFF) >= 1 && (c.hue & 0x3FFF) <= 3000 ? (c.hue & 0x3FFF) - 1 : -1;
        EXPECT_EQ(DrawManager::ViewPixel(artPixel(*o, 4, 5).first, artPixel(*o, 4, 5).second),
                  through(c.span, kLand, kArtColour, index));
        EXPECT_EQ(DrawManager::ViewPixel(artPixel(*o, 4, 0).first, artPixel(*o, 4, 0).second),
                  through(c.span, kLand, kArtGrey, index));
    }
    // Hues above 60000 are not drawn; the highlighted object takes hue index 53.
    itemTileForWrite(kGraphic).flags = 0;
    o->hue = 60001;
    render();
    EXPECT_EQ(DrawManager::ViewPixel(artPixel(*o, 4, 5).first, artPixel(*o, 4, 5).second), kLand);
    o->hue = 0;
    worldHooks().mouseOverObject = [o] { return o; };
    render();
    EXPECT_EQ(DrawManager::ViewPixel(artPixel(*o, 4, 5).first, artPixel(*o, 4, 5).second),
              through(HueSpan, kLand, kArtColour, 53));
}

TEST_F(SpanTest, AHiddenFoliageObjectIsDrawnFaintAndItsTileFlagsArePutBack)
{
    itemTileForWrite(kGraphic).flags = TileFlag::Foliage;
    CDynamicObj* o = NewDynamicObj(0x40000001, kGraphic, 0);
    o->AddToWorld(kX, kY, 0);
    CPlayerMobile* p = CObjectManager::player;
    p->SetGraphic(0);
    p->AddToWorld(kX - 1, kY - 1, 0);
    p->left = o->left;  // the player's sprite lies behind the object
    p->right = o->right;
    p->top = o->top;
    p->bottom = o->bottom;
    DrawManager::UpdateRoof();
    ASSERT_TRUE(o->IsHidden());
    config().UseCircleTrans = true;
    render();
    config().UseCircleTrans = false;
    SetSpanHue(-1);
    uint16_t t = kLand, s = kArtColour;
    FaintSpan(&t, &s, 1);
    EXPECT_EQ(DrawManager::ViewPixel(artPixel(*o, 4, 5).first, artPixel(*o, 4, 5).second), t);
    EXPECT_EQ(itemTile(kGraphic).flags, TileFlag::Foliage) << "the translucent flag is put back";
}

}  // namespace
