// Fuzz target for land textures and their rasteriser: byte 0 is the index record's size word (0 or
// 1 name 64 x 64 and 128 x 128), bytes 1-12 the corner heights and vertices of the tiles and
// triangles drawn, the rest the item of "texmaps.mul". The texture is checked as the client checks
// it, then stretched tiles of every split and clip and free triangles are drawn with it.
#include "data_folder.h"
#include "gfx/skip_draw_handler.h"
#include "world/model/landtile.h"
#include "world_setup.h"

#include <algorithm>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 14) return 0;
    const std::string& dir = fuzzdata::installFolder("zq-fuzz-texture");
    fuzzworld::startWorld();
    int32_t extra = data[0] < 200 ? data[0] & 1 : data[0];
    fuzzdata::serveAsPatch(dir, 10, 1, extra, data + 13, size - 13);
    landTileData[3].texture = 1;

    static std::vector<uint16_t> canvas(200 * 200);
    SkipDrawHandler::SetTarget(canvas.data(), 200);
    LandTexture texture;
    if (GetLandTexture(1, texture)) {
        const int8_t corners[4] = {static_cast<int8_t>(data[1]), static_cast<int8_t>(data[2]), static_cast<int8_t>(data[3]),
                                   static_cast<int8_t>(data[4])};
        CStretchedLandTile* tile = NewStretchedLandTile(3, 100, 100, 0, corners);
        tile->CalcBounds();
        DrawManager::scrollX = tile->left - 60;
        DrawManager::scrollY = 200 * 22 - 100;
        const Rect clips[] = {{0, 0, 200, 200}, {70, 60, 90, 140}, {0, 0, 81, 101}, {50, 120, 200, 200}};
        for (const Rect& c : clips) tile->DrawClip(c);
        tile->Release();
        // Free triangles with vertices anywhere in and around a 100 x 100 part of the canvas,
        // clipped to it (the rows and their steps are the same at any size; a quarter of the
        // pixels keeps the target quick).
        // The vertices' darkness lies in a band of four levels starting anywhere in 0-12: the
        // rasteriser's paths are those of a wider band, and each level a row reaches makes a whole
        // shaded plane of the texture (16,384 texels at 128 x 128), which would be most of the time.
        auto coord = [](uint8_t b) { return static_cast<int>(b) / 2 - 14; };
        const int band = std::min(data[7] & 15, 12);
        const TriangleVertex v[3] = {{coord(data[5]), coord(data[6]), 0, 0, band + (data[10] & 3)},
                                     {coord(data[8]), coord(data[9]), 63 << texture.sizeIndex, 0, band + (data[10] >> 2 & 3)},
                                     {coord(data[11]), coord(data[12]), 0, 63 << texture.sizeIndex, band + (data[7] >> 4 & 3)}};
        DrawTexturedTriangle(texture, v, Rect{0, 0, 100, 100});
        DrawTexturedTriangleGrey(texture, v, Rect{10, 10, 90, 90});
    }
    SkipDrawHandler::SetTarget(nullptr, 0);
    return 0;
}
