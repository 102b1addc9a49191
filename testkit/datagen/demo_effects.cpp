/*
 * Draws the effect pictures procedurally and packs them for the data files. demoEffectPicture is
 * the single map from graphic number to picture; the static art and the lightning gumps both loop
 * over their number ranges and encode what it returns. The tile and animation entries come from
 * the same header constants, so a changed frame count reaches pictures and metadata together.
 */
#include "datagen/demo_effects.h"

#include <cmath>

namespace datagen {

using namespace demoeffects;

namespace {

// A flame 14 x 30 with its tip at the top, brighter toward its core; frame k flickers its tip.
Picture missilePicture(int frame)
{
    // The ellipses go from widest to narrowest, since each later one paints over the middle of the
    // last. The tip's top row drops from 2 to 5 over the four frames while its foot stays at row
    // 9.
    Picture p(14, 30);
    p.fillEllipse(7, 19, 6, 10, rgb555(28, 8 + frame * 2, 2));
    p.fillEllipse(7, 21, 4, 7, rgb555(31, 20, 4));
    p.fillEllipse(7, 23, 2, 4, rgb555(31, 30, 18));
    p.fillRect(6, 2 + frame, 2, 8 - frame, rgb555(31, 16, 2));
    return p;
}

// A burst of rings that grows with the frame.
Picture burstPicture(int frame, int frames, int size)
{
    // The last frame's radius is c - 1, which keeps the ring inside the square: with size 44 and 5
    // frames, r runs from 4 + 17 * 1 / 5 = 7 to 21 around centre 22.
    Picture p(size, size);
    const int c = size / 2, r = 4 + (c - 5) * (frame + 1) / frames;
    p.fillEllipse(c, c, r, r, rgb555(31, 12 + frame * 3, 2));
    if (r > 4) p.fillEllipse(c, c, r - 3, r - 3, rgb555(31, 26, 8));
    p.fillEllipse(c, c, r / 3 + 1, r / 3 + 1, rgb555(31, 31, 24));
    return p;
}

Picture sparkPicture(int frame)
{
    // The cross shrinks by a pixel at each end per frame, its arms going from 16 to 10 pixels
    // long.
    Picture p(16, 16);
    const uint16_t colour = rgb555(20 + frame * 3, 24, 31);
    p.fillRect(7, frame, 2, 16 - 2 * frame, colour);
    p.fillRect(frame, 7, 16 - 2 * frame, 2, colour);
    return p;
}

// A zig-zag bolt 40 x 120, its path set by the frame.
Picture boltPicture(int frame)
{
    Picture p(40, 120);
    int x = 20;
    for (int y = 0; y < 120; ++y) {
        // The bolt jumps sideways every 12 rows and runs straight between: frame 0 alternates
        // between columns 8 and 20, frame 1 between 15 and 27. The remainder keeps x within 8 to
        // 31, so the five-pixel glow fits the width.
        if (y % 12 == 0) x = 8 + (frame * 7 + y * 13) % 24;
        p.fillRect(x - 2, y, 5, 1, rgb555(18, 22, 31));
        p.fillRect(x - 1, y, 3, 1, rgb555(31, 31, 31));
    }
    return p;
}

}  // namespace

Picture demoEffectPicture(int graphic)
{
    // The ranges don't overlap, so the order of these tests is free.
    if (graphic >= kMissile && graphic < kMissile + kMissileFrames) return missilePicture(graphic - kMissile);
    if (graphic >= kSpark && graphic < kSpark + kSparkFrames) return sparkPicture(graphic - kSpark);
    if (graphic >= kLocationExplosion && graphic < kLocationExplosion + kLocationExplosionFrames)
        return burstPicture(graphic - kLocationExplosion, kLocationExplosionFrames, 44);
    if (graphic >= kObjectExplosion && graphic < kObjectExplosion + kObjectExplosionFrames)
        return burstPicture(graphic - kObjectExplosion, kObjectExplosionFrames, 32);
    if (graphic >= kLightning && graphic < kLightning + kLightningFrames) return boltPicture(graphic - kLightning);
    return Picture();
}

std::vector<Item> demoEffectArt()
{
    std::vector<Item> art;
    auto add = [&](int first, int count) {
        for (int g = first; g < first + count; ++g)
            art.push_back(Item{0x4000 + g, encodeStaticArt(demoEffectPicture(g)), 0});
    };
    add(kMissile, kMissileFrames);
    add(kSpark, kSparkFrames);
    add(kLocationExplosion, kLocationExplosionFrames);
    add(kObjectExplosion, kObjectExplosionFrames);
    return art;
}

std::vector<Item> demoEffectGumpArt()
{
    std::vector<Item> gumps;
    for (int id = kLightning; id < kLightning + kLightningFrames; ++id) {
        GumpArtItemBytes g = encodeGumpArt(demoEffectPicture(id));
        gumps.push_back(Item{id, g.bytes, g.extra});
    }
    return gumps;
}

void addDemoEffectTiles(std::map<int, ItemTileEntry>& items)
{
    auto effect = [&](int id, int frames, const char* name) {
        ItemTileEntry e;
        e.flags = 0x4000;
        e.name = name;
        // Stored in one byte, so a range can't exceed 255 frames.
        e.quality = static_cast<uint8_t>(frames);  // the number of frames that follow by graphic
        items[id] = e;
    };
    effect(kMissile, kMissileFrames, "fire missile");
    effect(kSpark, kSparkFrames, "spark");
    effect(kLocationExplosion, kLocationExplosionFrames, "explosion");
    effect(kObjectExplosion, kObjectExplosionFrames, "explosion");
}

void addDemoEffectAnimData(std::map<int, AnimDataEntry>& records)
{
    AnimDataEntry missile;
    // Frames are offsets from kMissile, here 0 to 3, held as signed bytes.
    for (int i = 0; i < kMissileFrames; ++i) missile.frames[static_cast<size_t>(i)] = static_cast<int8_t>(i);
    missile.frameCount = kMissileFrames;
    missile.interval = kMissileInterval;
    records[kMissile] = missile;
}

}  // namespace datagen
