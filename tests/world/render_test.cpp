// The frame render: the disjoint dirty list over the ring, scrolling without copying, the world and
// light passes over the generated island compared by pixels, and the roof.
#include "frame_fixture.h"

#include "gfx/spans.h"

#include <algorithm>
#include <numeric>

namespace {

using worldtest::FrameTest;
using worldtest::IslandTest;
namespace w = datagen::demoworld;

std::string text(const std::vector<Rect>& rects)
{
    std::string s;
    for (const Rect& r : rects)
        s += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
             std::to_string(r.bottom) + ")";
    return s;
}

int64_t area(const std::vector<Rect>& rects)
{
    int64_t a = 0;
    for (const Rect& r : rects) a += static_cast<int64_t>(r.width()) * r.height();
    return a;
}

bool disjoint(const std::vector<Rect>& rects)
{
    for (size_t i = 0; i < rects.size(); ++i)
        for (size_t j = i + 1; j < rects.size(); ++j)
            if (RectsIntersect(rects[i], rects[j])) return false;
    return true;
}

// ---- the dirty list

TEST_F(FrameTest, CoveredRectanglesAddNothingAndOverlapsOnlyTheirPartsOutside)
{
    Rect a{100, 100, 200, 200};
    DirtyRect(&a);
    Rect inside{120, 120, 180, 180};
    DirtyRect(&inside);
    EXPECT_EQ(text(list()), "(100,100,200,200)");
    Rect overlap{150, 50, 250, 150};
    DirtyRect(&overlap);
    EXPECT_EQ(text(list()), "(100,100,200,200)(200,100,250,150)(150,50,250,100)");
    EXPECT_TRUE(disjoint(list()));
    Rect outside{-50, -50, 10, 10}, beyond{700, 10, 800, 20}, empty{300, 300, 300, 310};
    DirtyRect(&outside);
    DirtyRect(&beyond);
    DirtyRect(&empty);
    EXPECT_EQ(text({list().back()}), "(0,0,10,10)") << "clamped to the view";
    EXPECT_EQ(list().size(), 4u);
    DirtyRect(nullptr);
    EXPECT_NE(log().find("DirtyRect: r == 0"), std::string::npos);
}

TEST_F(FrameTest, TheRectangleAfterTheLimitTurnsIntoABlackWholeView)
{
    std::fill(buffer(), buffer() + total(), uint16_t{0x7FFF});
    for (int i = 0; i < DrawManager::kDirtyLimit; ++i) {
        Rect r{(i % 32) * 20, (i / 32) * 20, (i % 32) * 20 + 10, (i / 32) * 20 + 10};
        DirtyRect(&r);
    }
    ASSERT_EQ(list().size(), 256u);
    EXPECT_FALSE(DrawManager::AllInvalid());
    Rect more{630, 470, 635, 475};
    DirtyRect(&more);
    EXPECT_EQ(text(list()), "(0,0,640,480)");
    EXPECT_TRUE(DrawManager::AllInvalid());
    EXPECT_TRUE(std::all_of(buffer(), buffer() + total(), [](uint16_t p) { return p == 0; }));
    Rect ignored{1, 1, 2, 2};
    DirtyRect(&ignored);
    EXPECT_EQ(list().size(), 1u) << "ignored for the rest of the frame";

    // While the preview's objects go the list holds 1024.
    DrawManager::DrawDirtyRects();
    DrawManager::SetPreviewDeletion(true);
    for (int i = 0; i < 300; ++i) {
        Rect r{(i % 32) * 20, (i / 32) * 20, (i % 32) * 20 + 10, (i / 32) * 20 + 10};
        DirtyRect(&r);
    }
    DrawManager::SetPreviewDeletion(false);
    EXPECT_EQ(list().size(), 300u);
}

TEST_F(FrameTest, ARectangleAcrossTheRingsWrapPointIsStoredInPiecesThatDoNotCrossIt)
{
    // The ring wraps at view pixel (200, 100).
    DrawManager::ringOffset = static_cast<int32_t>(total()) - (100 * width + 200);
    struct Case {
        Rect r;
        const char* pieces;
    } cases[] = {
        {{150, 50, 300, 150}, "(150,50,200,101)(200,50,300,100)(200,100,300,150)(150,101,200,150)"},
        {{250, 50, 300, 150}, "(250,50,300,100)(250,100,300,150)"},
        {{100, 50, 150, 150}, "(100,50,150,101)(100,101,150,150)"},
        {{100, 10, 300, 60}, "(100,10,300,60)"},  // wholly before the wrap
    };
    for (const Case& c : cases) {
        DrawManager::DrawDirtyRects();  // empties the list
        DirtyRect(&c.r);
        EXPECT_EQ(text(list()), c.pieces) << text({c.r});
        EXPECT_EQ(area(list()), static_cast<int64_t>(c.r.width()) * c.r.height());
    }
}

TEST_F(FrameTest, ScrollingMovesTheRingAndTheListAndDirtiesTheStripsThatCameIntoView)
{
    Rect a{100, 100, 200, 200};
    DirtyRect(&a);
    std::fill(buffer(), buffer() + total(), uint16_t{0x1234});
    DrawManager::ScrollView(0, 0);
    EXPECT_EQ(DrawManager::ringOffset, 0);
    EXPECT_EQ(text(list()), "(100,100,200,200)") << "(0, 0): nothing";
    EXPECT_TRUE(std::all_of(buffer(), buffer() + total(), [](uint16_t p) { return p == 0x1234; }));

    DrawManager::ScrollView(30, -20);
    EXPECT_EQ(DrawManager::ringOffset, 20 * width - 30) << "the start moved back 30 pixels and 20 rows on";
    std::vector<Rect> l = list();
    ASSERT_FALSE(l.empty());
    EXPECT_EQ(text({l[0]}), "(130,80,230,180)") << "the listed rectangle moved with the content";
    // The strips: columns 0-30 over the full height, then the bottom 20 rows beside them.
    std::vector<Rect> strips(l.begin() + 1, l.end());
    EXPECT_EQ(area(strips), 30 * 480 + 20 * (640 - 30));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool inStrip = x < 30 || y >= height - 20;
            ASSERT_EQ(DrawManager::ViewPixel(x, y) == 0, inStrip) << x << "," << y;
        }
    // The whole view dirty: scrolling does nothing.
    DrawManager::InvalidateAll();
    int32_t ring = DrawManager::ringOffset;
    DrawManager::ScrollView(10, 10);
    EXPECT_EQ(DrawManager::ringOffset, ring);
}

TEST_F(FrameTest, TheFrameHandsItsRectanglesToTheGumpPassAndStartsTheNextEmpty)
{
    Rect a{10, 10, 20, 20}, b{30, 30, 40, 40};
    DirtyRect(&a);
    DirtyRect(&b);
    DrawManager::DrawDirtyRects();
    std::span<const Rect> present = DrawManager::PresentList();
    ASSERT_EQ(present.size(), 2u);
    EXPECT_EQ(text({present[0], present[1]}), text({a, b}));
    EXPECT_TRUE(list().empty());
    // The whole view, once per frame; ResetView even when it was dirtied already.
    DrawManager::InvalidateAll();
    DrawManager::DrawDirtyRects();
    EXPECT_FALSE(DrawManager::AllInvalid());
    DrawManager::InvalidateAll();
    std::fill(buffer(), buffer() + total(), uint16_t{5});
    DrawManager::InvalidateAll();
    EXPECT_EQ(buffer()[0], 5) << "once per frame";
    DrawManager::ResetView();
    EXPECT_EQ(buffer()[0], 0);
    // While the death fade runs nothing is reported.
    DrawManager::DrawDirtyRects();
    GraphicManager::setDeathFadeStep(3);
    DirtyRect(&a);
    DrawManager::InvalidateAll();
    EXPECT_TRUE(list().empty());
}

// ---- the island

TEST_F(IslandTest, TheFrameShowsLandStaticsAndTheirColoursAtChosenPoints)
{
    render();
    // A flat grass cell of the village: the land art's colour at the diamond's centre.
    uint16_t grass = datagen::demoLandColour(datagen::demoart::kLandGrass);
    EXPECT_EQ(pixelAt(viewOf(w::kCentreX + 1, w::kCentreY + 1, 0, 0, 22)), grass);
    // The path is dirt.
    EXPECT_EQ(pixelAt(viewOf(w::kCentreX - 3, w::kCentreY + 2, 0, 0, 22)),
              datagen::demoLandColour(datagen::demoart::kLandDirt));
    // A lamp post (a static): its art's pixel, its top-left at the bounds' corner.
    datagen::Picture lamp = datagen::demoWorldPicture(0x4000 + w::kLamp);
    auto corner = viewOf(w::kLampPostX, w::kLampPostY, 0, -lamp.width / 2, 43 - lamp.height);
    EXPECT_EQ(pixelAt({corner.first + 6, corner.second + 5}), lamp.at(6, 5));
    EXPECT_EQ(pixelAt({corner.first + 7, corner.second + 30}), lamp.at(7, 30));
    // The hall's roof (a multi piece from the world script) covers its middle cell, on its ridge.
    datagen::Picture roof = datagen::demoWorldPicture(0x4000 + w::kSlateRoof);
    auto top = viewOf(w::kHallX, w::kHallY, w::kWallHeight + 6, -22, 43 - roof.height);
    EXPECT_EQ(pixelAt({top.first + 22, top.second + 22}), roof.at(22, 22));
}

TEST_F(IslandTest, AtLightLevelThirtyOneTheWorldIsBlackButWhereALampShines)
{
    render();
    std::vector<uint16_t> day = frame();
    thelightthingie::SetGlobalLightLevel(31);
    render();
    auto far = viewOf(w::kCentreX - 6, w::kCentreY + 6, 0, 0, 22);
    EXPECT_NE(day[static_cast<size_t>(far.second * width + far.first)], 0);
    EXPECT_EQ(pixelAt(far), 0) << "darkness 31 turns every channel to 0";

    // The lamp post's light is centred 22 pixels above the ground line of its art's bottom.
    auto centre = viewOf(w::kLampPostX, w::kLampPostY, 0, 0, 43 - 22);
    thelightthingie::LightImage image;
    ASSERT_TRUE(thelightthingie::GetImage(w::kLampLight, image));
    int lift = image.values[(image.height / 2) * image.width + image.width / 2];
    ASSERT_GT(lift, 20);
    int darkness = 31 - lift;
    uint16_t before = day[static_cast<size_t>(centre.second * width + centre.first)];
    const uint8_t* dark = DarkenTable();
    uint16_t expected = static_cast<uint16_t>((dark[darkness * 32 + ((before >> 10) & 31)] << 10) |
                                              (dark[darkness * 32 + ((before >> 5) & 31)] << 5) |
                                              dark[darkness * 32 + (before & 31)]);
    EXPECT_EQ(pixelAt(centre), expected);
    EXPECT_NE(expected, 0);
}

TEST_F(IslandTest, AScrolledViewRepaintsOnlyTheUncoveredStripsAndShowsWhatAFullRepaintShows)
{
    render();
    for (auto [dx, dy] : std::vector<std::pair<int, int>>{{44, -22}, {-22, 66}, {-30, -10}}) {
        DrawManager::scrollX -= dx;  // the view moved so that the content slides by (dx, dy)
        DrawManager::scrollY -= dy;
        DrawManager::ScrollView(dx, dy);
        DrawManager::DrawDirtyRects();
        std::span<const Rect> p = DrawManager::PresentList();
        std::vector<Rect> painted(p.begin(), p.end());
        int ax = std::abs(dx), ay = std::abs(dy);
        EXPECT_EQ(area(painted), static_cast<int64_t>(ax) * height + static_cast<int64_t>(ay) * (width - ax))
            << dx << "," << dy << " " << text(painted);
        EXPECT_TRUE(disjoint(painted));
        std::vector<uint16_t> scrolled = frame();
        render();
        std::vector<uint16_t> full = frame();
        ASSERT_EQ(scrolled.size(), full.size());
        size_t differ = 0;
        for (size_t i = 0; i < full.size(); ++i) differ += scrolled[i] != full[i];
        EXPECT_EQ(differ, 0u) << dx << "," << dy;
    }
}

TEST_F(IslandTest, StandingUnderTheCottagesRoofHidesItAndWalkingOutBringsItBack)
{
    // Inside the cottage: the roof in the cell in front, 15 and more above the player.
    CPlayerMobile* p = CObjectManager::player;
    p->RemoveFromWorld();
    p->AddToWorld(w::kCottageX, w::kCottageY, 0);
    invalidateAllCalls = 0;
    DrawManager::UpdateRoof();
    EXPECT_EQ(DrawManager::rawRoofZ, w::kWallHeight) << "the lowest roof tile connected to the one in front";
    EXPECT_EQ(DrawManager::roofZ, 16) << "never below the player's z + 16";
    EXPECT_TRUE(DrawManager::RoofFound());
    CObj* roof = nullptr;
    for (CDrawItem* it = DrawMapThingie::table[(w::kCottageY + 1) & 63][(w::kCottageX + 1) & 63]; it; it = it->nextDraw)
        if (it->IsObject() && static_cast<CObj*>(it)->graphic == w::kRedRoof) roof = static_cast<CObj*>(it);
    ASSERT_NE(roof, nullptr);
    EXPECT_TRUE(roof->IsHidden());
    render();
    // Walking out: no roof, everything redrawn.
    p->RemoveFromWorld();
    p->AddToWorld(w::kStandX, w::kStandY, 0);
    DrawManager::ResetView();
    DrawManager::DrawDirtyRects();
    DrawManager::UpdateRoof();
    EXPECT_EQ(DrawManager::roofZ, DrawManager::kNoRoof);
    EXPECT_EQ(DrawManager::rawRoofZ, DrawManager::kNoRoof);
    EXPECT_TRUE(DrawManager::AllInvalid());
    EXPECT_FALSE(roof->IsHidden());
    // A player out of the draw list has no roof.
    p->RemoveFromWorld();
    DrawManager::UpdateRoof();
    EXPECT_EQ(DrawManager::roofZ, DrawManager::kNoRoof);
}

// A roof tile that comes into the world over a player standing still (as the map's statics, a
// multi's pieces and items all come: into the world list and the draw list), and goes again, is
// found by the next frame without a step: while it stands every roof hides (the cottage's too), and
// once it is gone the frame is the one before it came.
TEST_F(IslandTest, ARoofThatComesAndGoesOverAPlayerStandingStillIsFoundByTheNextFrame)
{
    CObj* cottageRoof = nullptr;
    for (CObj* o = CObjectManager::worldList.head; o; o = o->worldLinks.next)
        if (o->graphic == w::kRedRoof) cottageRoof = o;
    ASSERT_NE(cottageRoof, nullptr);
    ASSERT_FALSE(DrawManager::RoofFound());
    render();
    const std::vector<uint16_t> open = frame();

    CObj* roof = NewStaticObj(w::kSlateRoof);
    ASSERT_NE(roof, nullptr);
    roof->AddToWorld(w::kStandX + 1, w::kStandY + 1, w::kWallHeight);
    DrawManager::DrawDirtyRects();
    EXPECT_TRUE(DrawManager::RoofFound());
    EXPECT_EQ(DrawManager::roofZ, 16);
    EXPECT_TRUE(roof->IsHidden());
    EXPECT_TRUE(cottageRoof->IsHidden());
    std::span<const Rect> painted = DrawManager::PresentList();
    ASSERT_EQ(painted.size(), 1u) << "the whole view, repainted";
    EXPECT_EQ(painted[0].right - painted[0].left, width);
    EXPECT_EQ(painted[0].bottom - painted[0].top, height);
    EXPECT_NE(frame(), open);

    roof->Release();
    DrawManager::DrawDirtyRects();
    EXPECT_FALSE(DrawManager::RoofFound());
    EXPECT_EQ(DrawManager::roofZ, DrawManager::kNoRoof);
    EXPECT_FALSE(cottageRoof->IsHidden());
    EXPECT_EQ(frame(), open) << "nothing of the roof's state is left";
    // A frame without a change finds nothing to repaint.
    DrawManager::DrawDirtyRects();
    EXPECT_TRUE(DrawManager::PresentList().empty());
}

TEST_F(IslandTest, AHighPlayerWithoutARoofDoesNotHideRoofTiles)
{
    CPlayerMobile* p = CObjectManager::player;
    p->RemoveFromWorld();
    p->AddToWorld(w::kStandX, w::kStandY, 115);
    DrawManager::UpdateRoof();
    EXPECT_EQ(DrawManager::roofZ, 131) << "max(no roof, 115 + 16)";
    EXPECT_FALSE(DrawManager::RoofFound());
    CObj* roof = nullptr;
    for (CObj* o = CObjectManager::worldList.head; o; o = o->worldLinks.next)
        if (o->graphic == w::kRedRoof) roof = o;
    ASSERT_NE(roof, nullptr);
    EXPECT_FALSE(roof->IsHidden());
}

}  // namespace
