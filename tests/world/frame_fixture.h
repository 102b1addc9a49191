// The fixtures of the frame render's tests: a back buffer of the gameplay size with the frame
// render's own dirty list (no stand-ins), and the demo island read from the demo install with the
// player standing in its village and the island's world script applied.
#pragma once

#include "world_fixture.h"

#include "data/cdhdcache.h"
#include "data/filemanager.h"
#include "data/verdata.h"
#include "datagen/demo_art.h"
#include "datagen/demo_world.h"
#include "gfx/graphic_manager.h"
#include "gfx/hue.h"
#include "gfx/skip_draw_handler.h"
#include "window/surfaces.h"
#include "world/model/light.h"
#include "world/model/mapmanager.h"
#include "world/model/multi.h"
#include "world/model/player.h"
#include "world/scene/world_script.h"

#include "support/demo_install.h"
#include "support/world_managers.h"

#include <vector>

namespace worldtest {

class FrameTest : public WorldTest {
public:
    int width = 640;
    int height = 480;

    void SetUp() override
    {
        WorldTest::SetUp();
        worldHooks().dirtyRect = nullptr;  // the frame render's own list
        worldHooks().invalidateAll = nullptr;
        GraphicManager::setGameplayWindowPixelWidthAndHeight(width, height);
        ScreenSurfaces& s = screenSurfaces();
        s.width = width;
        s.height = height;
        CreateBackBuffer();
        DrawManager::startup();
    }
    void TearDown() override
    {
        WorldTest::TearDown();
        DeleteBackBufferBitmap();
        GraphicManager::setDeathFadeStep(0);
    }

    static std::vector<Rect> list()
    {
        std::span<const Rect> l = DrawManager::DirtyList();
        return std::vector<Rect>(l.begin(), l.end());
    }
    static uint16_t* buffer() { return screenSurfaces().backBuffer; }
    size_t total() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
    // The whole view as it shows, row by row.
    std::vector<uint16_t> frame() const
    {
        std::vector<uint16_t> out;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) out.push_back(DrawManager::ViewPixel(x, y));
        return out;
    }
    static void render()
    {
        DrawManager::InvalidateAll();
        DrawManager::DrawDirtyRects();
    }
    // The view position of world pixel (x, y, z) of a cell plus (dx, dy).
    static std::pair<int, int> viewOf(int x, int y, int z, int dx = 0, int dy = 0)
    {
        WorldPixel g = worldPixel(x, y, z);
        return {g.x + dx - DrawManager::scrollX, g.y + dy - DrawManager::scrollY};
    }
    static uint16_t pixelAt(std::pair<int, int> p) { return DrawManager::ViewPixel(p.first, p.second); }
};

// The demo island at 800 x 600 with the player in its village, at light level 0.
class IslandTest : public FrameTest {
public:
    void SetUp() override
    {
        width = 800;
        height = 600;
        FrameTest::SetUp();
        testkit::startWorldManagers(testkit::demoInstallDir());
        CObjectManager::player = new CPlayerMobile(1, 400, 0);
        namespace w = datagen::demoworld;
        PlacePlayerAt(w::kStandX, w::kStandY, w::kStandZ, 400);
        RunWorldScriptText(datagen::demoWorldScript());
        thelightthingie::SetGlobalLightLevel(0);
        DrawManager::UpdateRoof();
    }
    void TearDown() override
    {
        CObjectManager::DeleteAllButPlayer();
        FrameTest::TearDown();
        CObjectManager::shutdown();
        UnloadVersionFile();
        CDHDCache::shutdown();
        FileManager::shutdown();
        verdataPatchStore().clear();
        setVerdataTargets({});
        thelightthingie::globalLightLevel = 0;
    }
};

}  // namespace worldtest
