/*
 * Builds the bytes of a radar colour table and of a run-length coded land map, and supplies the
 * demo world's contents for both. The two encoders take any table or map of the right kind; the
 * two demo functions make inputs for them, so a caller passes the result of one to the other.
 * Nothing is kept between calls, and the bytes are returned rather than written to disk.
 */
#include "datagen/radar_files.h"

#include "datagen/art_writer.h"
#include "datagen/demo_mobiles.h"
#include "datagen/demo_world.h"

namespace datagen {

std::vector<uint8_t> encodeRadarColors(const std::vector<uint16_t>& colors)
{
    // The output is 131072 bytes whatever the input: missing colours stay zero and extra ones are
    // dropped.
    std::vector<uint8_t> out(static_cast<size_t>(kRadarColorCount) * 2, 0);
    for (size_t i = 0; i < colors.size() && i < static_cast<size_t>(kRadarColorCount); ++i) {
        out[2 * i] = static_cast<uint8_t>(colors[i] & 0xFF);
        out[2 * i + 1] = static_cast<uint8_t>(colors[i] >> 8);
    }
    return out;
}

std::vector<uint8_t> encodeOverviewMap(const OverviewMap& map)
{
    std::vector<uint8_t> out;
    auto le32 = [&](int32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i)));
    };
    le32(map.columns);
    le32(map.rows);
    const size_t cells = static_cast<size_t>(map.columns) * static_cast<size_t>(map.rows);
    size_t i = 0;
    while (i < cells) {
        const bool land = i < map.land.size() && map.land[i];
        size_t n = 0;
        while (i + n < cells && n < 127 && (i + n < map.land.size() && map.land[i + n]) == land) ++n;
        // The count shares its byte with the land flag in bit 7, hence the limit of 127 a run. 300
        // land cells in a row become 0xFF, 0xFF, 0xAE, for 127, 127 and 46.
        out.push_back(static_cast<uint8_t>((land ? 0x80 : 0) | n));
        i += n;
    }
    return out;
}

std::vector<uint16_t> demoRadarColors()
{
    namespace w = demoworld;
    std::vector<uint16_t> c(kRadarColorCount, 0);
    c[w::kWaterTile] = rgb555(4, 8, 20);
    c[w::kSandTile] = rgb555(27, 24, 14);
    c[w::kGrassTile] = rgb555(6, 18, 5);
    c[w::kDirtTile] = rgb555(16, 11, 6);
    c[w::kStoneTile] = rgb555(17, 17, 17);
    // Land tiles index the table directly, while graphics are moved up by kRadarItemBase: graphic
    // 0x10 sets entry 0x4010.
    auto item = [&](int graphic, uint16_t colour) { c[static_cast<size_t>(kRadarItemBase + graphic)] = colour; };
    item(w::kTree, rgb555(2, 10, 3));
    item(w::kWallAlongX, rgb555(22, 21, 19));
    item(w::kWallAlongY, rgb555(22, 21, 19));
    item(w::kFloor, rgb555(19, 12, 5));
    item(w::kRedRoof, rgb555(24, 6, 4));
    item(w::kSlateRoof, rgb555(10, 12, 16));
    item(w::kLamp, rgb555(30, 28, 12));
    for (int f = 0; f < w::kFireFrames; ++f) item(w::kFire + f, rgb555(31, 16, 2));
    item(w::kChest, rgb555(18, 10, 2));
    item(w::kCoins, rgb555(31, 27, 4));
    item(w::kStairs, rgb555(20, 19, 17));
    item(w::kPlatform, rgb555(18, 17, 15));
    item(demomobiles::kHumanBody, rgb555(31, 31, 0));
    item(demomobiles::kHorseBody, rgb555(25, 15, 8));
    return c;
}

OverviewMap demoOverviewMap()
{
    namespace w = demoworld;
    OverviewMap m;
    m.columns = 1280;
    m.rows = 1024;
    // Cells outside the island's square keep this value, as the loops below sample only the
    // square.
    m.land.assign(static_cast<size_t>(m.columns) * static_cast<size_t>(m.rows), false);
    // One cell per 4 x 4 tiles: land where most of its tiles are.
    for (int cy = w::kOriginY / 4; cy < (w::kOriginY + w::kSize) / 4; ++cy)
        for (int cx = w::kOriginX / 4; cx < (w::kOriginX + w::kSize) / 4; ++cx) {
            int landTiles = 0;
            for (int dy = 0; dy < 4; ++dy)
                for (int dx = 0; dx < 4; ++dx) {
                    MapCell cell = demoMapCell(cx * 4 + dx, cy * 4 + dy);
                    if (cell.tile != 0 && cell.tile != w::kWaterTile) ++landTiles;
                }
            // An even split, 8 tiles of 16, is enough for land.
            if (landTiles >= 8) m.land[static_cast<size_t>(cy) * static_cast<size_t>(m.columns) + static_cast<size_t>(cx)] = true;
        }
    return m;
}

}  // namespace datagen
