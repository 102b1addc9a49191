// The fixture of the mobile drawing tests: an install of the test's own with the animation groups,
// static art and tile data a test gives (written by the generator from the formats), the data cache,
// the hue table and the art blitter started on it, a back buffer, and a view centred on (1000,
// 1000, 0) with the player object (body 0: nothing drawn) not in the world.
#pragma once

#include "frame_fixture.h"

#include "datagen/anim_writer.h"
#include "datagen/art_writer.h"
#include "datagen/world_files.h"
#include "world/model/animgroup.h"
#include "world/model/mobdraw.h"
#include "world/model/mobileanim.h"
#include "world/model/seated.h"

#include "support/temp_dir.h"

#include <map>
#include <vector>

namespace worldtest {

class MobileTest : public FrameTest {
public:
    static constexpr int kX = 1000, kY = 1000;
    testkit::TempDir install{"zqmobiles"};
    std::vector<datagen::Item> anims;
    std::vector<datagen::Item> art;
    std::map<int, datagen::ItemTileEntry> items;
    bool opened = false;

    // Palette entry i of the test groups: red i & 31, green i >> 5, blue 3 (never grey), except the
    // greys 100-131 (level i - 100 in every channel).
    static uint16_t colour(int i)
    {
        if (i >= 100 && i < 132) return datagen::rgb555(i - 100, i - 100, i - 100);
        return datagen::rgb555(i & 31, i >> 5, 3);
    }
    static std::array<uint16_t, 256> palette()
    {
        std::array<uint16_t, 256> p{};
        for (int i = 0; i < 256; ++i) p[static_cast<size_t>(i)] = colour(i);
        return p;
    }
    // A group of frames for body, action and stored direction column.
    void addGroup(int body, int action, int column, std::vector<std::optional<datagen::AnimFrameImage>> frames)
    {
        datagen::AnimGroupImage g;
        g.palette = palette();
        g.frames = std::move(frames);
        anims.push_back(datagen::Item{datagen::animItemNumber(body, action, column), datagen::encodeAnimGroup(g), 0});
    }
    // The same one-frame group in every direction column.
    void addAllColumns(int body, int action, const datagen::AnimFrameImage& frame)
    {
        for (int column = 0; column < 5; ++column) addGroup(body, action, column, {frame});
    }
    // A w x h frame filled with palette index `index`, with its ground point at its bottom middle.
    static datagen::AnimFrameImage block(int w, int h, int index, int16_t centreX, int16_t centreY = 0)
    {
        datagen::AnimFrameImage f(w, h, centreX, centreY);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) f.set(x, y, index);
        return f;
    }
    datagen::ItemTileEntry& worn(int id, int layer, int animation, uint32_t flags = 0)
    {
        datagen::ItemTileEntry& e = items[id];
        e.flags = flags;
        e.quality = static_cast<uint8_t>(layer);
        e.animation = static_cast<uint16_t>(animation);
        e.amount = 1;
        return e;
    }

    void TearDown() override
    {
        // The animating list goes first: the tear-down releases its mobiles without the hooks.
        while (AnimatingMobileCount() > 0) LeaveAnimationList(*AnimatingMobile(0));
        FrameTest::TearDown();
        animationHooks() = AnimationHooks{};
        mobileDrawHooks() = MobileDrawHooks{};
        if (!opened) return;
        CObjectManager::shutdown();
        CDHDCache::shutdown();
        FileManager::shutdown();
    }

    // Writes the install, starts the managers on it and centres the view on (kX, kY, 0).
    void open()
    {
        namespace dg = datagen;
        auto path = [&](int id) { return install.file(dg::kDataFileNames[id]); };
        auto pair = [&](int index, const std::vector<dg::Item>& list) {
            dg::IndexedFile f = dg::layOutItems(list, 1);
            if (f.data.empty()) f.data.assign(4, 0);  // an empty file cannot be mapped
            ASSERT_TRUE(dg::writeIndexedPair(path(index), path(index + 1), f));
        };
        ASSERT_TRUE(dg::writeMapFile(path(0), {}, 4));
        for (int index : {1, 7, 9, 11, 13, 15}) pair(index, {});
        pair(3, art);
        pair(5, anims);
        ASSERT_TRUE(dg::writeFile(install.file("tiledata.mul"), dg::buildTileData({}, items)));
        ASSERT_TRUE(dg::writeFile(install.file("hues.mul"), dg::encodeHues(dg::standardHues())));
        startInstall(install.path(), opened);
        CObjectManager::player = new CPlayerMobile(1, 0, 0);
        DrawMapThingie::Recentre(kX, kY);
        DrawManager::CentreOn(kX, kY, 0);
    }

    // A mobile of `body` at (x, y, z) facing `direction`, at rest, in the world.
    static CMobile* mobileAt(uint32_t serial, int body, int x, int y, int z, int direction)
    {
        auto* m = new CMobile(serial, body, 0);
        m->lightByte = static_cast<uint8_t>(direction);
        m->standing = 1;
        m->AddToWorld(x, y, z);
        return m;
    }
    // An item of `graphic` worn by m on `layer`.
    static CDynamicObj* wear(CMobile* m, uint32_t serial, int graphic, int layer, uint16_t hue = 0)
    {
        CDynamicObj* item = NewDynamicObj(serial, graphic, 0);
        item->hue = hue;
        item->SetEquipLayer(m, layer);
        return item;
    }
    // The view position of mobile m's ground point (sx, gy).
    static std::pair<int, int> groundOf(const CMobile& m)
    {
        int32_t sx = 0, gy = 0;
        m.GetScreenPos(sx, gy);
        return {sx - DrawManager::scrollX, gy - DrawManager::scrollY};
    }
    // The ramp colour of hue h (1-3000) for a source colour's red channel, as "hues.mul" holds it.
    // (The client keeps no ramp colour 0 or with bit 15: those read 1.)
    static uint16_t hued(int h, uint16_t c)
    {
        uint16_t v = datagen::standardHue(h - 1).colors[static_cast<size_t>((c >> 10) & 31)];
        return v == 0 || (v & 0x8000) ? 1 : v;
    }
};

}  // namespace worldtest
