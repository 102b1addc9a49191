// The walking tests' fixture: a flat world of land around the player (the map manager's area with
// no map files: land 0 at z 0), the player standing in it, a manual clock, the messages walking
// sends recorded as hex, and the overhead texts said over objects.
#pragma once

#include "frame_fixture.h"

#include "net/packet_manager.h"
#include "platform/clock.h"
#include "world/move/pathfind.h"
#include "world/move/standing.h"
#include "world/move/walk.h"

#include <cstdio>
#include <string>
#include <vector>

namespace worldtest {

class WalkTest : public FrameTest {
public:
    static constexpr int kStartX = 1000, kStartY = 1000;
    static constexpr int kWall = 1100, kFloor = 1101, kStair = 1102;

    platform::ManualClock clock{100000};
    std::vector<std::string> sent;
    std::vector<std::string> said;  // "text/hue/font"

    void SetUp() override
    {
        FrameTest::SetUp();
        platform::setClock(&clock);
        tile(kWall).flags = TileFlag::Blocks;
        tile(kWall).height = 20;
        tile(kFloor).flags = TileFlag::Surface;
        tile(kStair).flags = TileFlag::Surface | TileFlag::StairLike;
        tile(kStair).height = 10;
        Walk::ClearState();
        Walk::ResetPathRequestCounter();
        Walk::InstallWorldHooks(worldHooks());
        worldHooks().createBark = [this](CObj&, const char* text, uint16_t hue, int font, CGump*, int) -> void* {
            said.push_back(std::string(text) + "/" + std::to_string(hue) + "/" + std::to_string(font));
            return nullptr;
        };
        walkHooks() = WalkHooks{};
        walkHooks().connected = [] { return true; };
        walkHooks().send = [this](PacketBuffer& m) {
            std::string h;
            for (uint32_t i = 0; i < m.length(); ++i) {
                char b[4];
                std::snprintf(b, sizeof b, i ? " %02X" : "%02X", m.bytes()[i]);
                h += b;
            }
            sent.push_back(h);
            return true;
        };
        PathManager::startup();
        MapManager::startup();
        CObjectManager::player = new CPlayerMobile(1, 400, 0);
        standAt(kStartX, kStartY, 0, 2);
    }
    void TearDown() override
    {
        PathManager::shutdown();
        walkHooks() = WalkHooks{};
        Walk::ClearState();
        FrameTest::TearDown();
        MapManager::mapX = MapManager::mapY = MapManager::mapZ = 0;
        platform::setClock(nullptr);
    }

    // The player placed as the server places it, facing `facing`.
    static void standAt(int x, int y, int z, int facing)
    {
        CPlayerMobile* p = CObjectManager::player;
        p->lightByte = static_cast<uint8_t>(facing);
        PlacePlayerAt(x, y, z, p->graphic ? p->graphic : 400);
        Walk::Reset(-1, -1, -1, -1);
    }
    // Moved to (x, y, z) as a rejection moves it.
    static void standAtAgain(int x, int y, int z) { Walk::Reset(0, x, y, z); }
    static void put(int graphic, int x, int y, int z) { NewStaticObj(graphic)->AddToWorld(x, y, z); }

    // Updates as the frame step makes them, 100 ms apart.
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            clock.advance(100);
            Walk::Update();
        }
    }
    static CPlayerMobile& player() { return *CObjectManager::player; }
    static Walk::State& walk() { return Walk::state(); }
    // A step request's bytes: direction (with 0x80 when running), sequence, walk key.
    static std::string step(int direction, int sequence, uint32_t key = 0, bool run = false)
    {
        char b[40];
        std::snprintf(b, sizeof b, "02 %02X %02X %02X %02X %02X %02X", direction | (run ? 0x80 : 0), sequence,
                      key >> 24, (key >> 16) & 255, (key >> 8) & 255, key & 255);
        return b;
    }
};

}  // namespace worldtest
