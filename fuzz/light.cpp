// Fuzz target for the light files: bytes 0-1 are the length of "lightidx.mul", then its bytes and
// those of "light.mul". Every light id is looked up, and lights of every id and colour code shine
// into an area of the back buffer through both passes, in 5-5-5 or 5-6-5.
#include "config/config.h"
#include "gfx/skip_draw_handler.h"
#include "world/model/light.h"
#include "world_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    fuzzworld::startWorld();
    size_t indexSize = static_cast<size_t>(data[0] | (data[1] << 8));
    if (indexSize > size - 2) indexSize = size - 2;
    thelightthingie::UseImages(data + 2, indexSize, data + 2 + indexSize, size - 2 - indexSize);
    unsigned sum = 0;
    for (int id = -1; id <= 101; ++id) {
        thelightthingie::LightImage image;
        if (thelightthingie::GetImage(id, image)) sum += static_cast<unsigned>(image.values[image.width * image.height - 1]);
    }
    MapManager::mapX = 1000;
    MapManager::mapY = 1000;
    CObjectManager::player->AddToWorld(1000, 1000, 0);
    DrawManager::CentreOn(1000, 1000, 0);
    itemTileForWrite(0x0A22).flags = 0x800000;
    // Graphics of every colour code.
    const int graphics[] = {0x0A22, 4012, 4017, 5703, 6587, 3553, 7885, 8148, 3629, 3676, 15874};
    int n = 0;
    for (int g : graphics) {
        itemTileForWrite(g).flags = 0x800000;
        CObj* o = NewStaticObj(g);
        o->lightByte = static_cast<uint8_t>(n * 9);
        o->AddToWorld(1000 + (n % 4) - 2, 1000 + (n / 4) - 1, 0);
        ++n;
    }
    thelightthingie::globalLightLevel = size % 40;
    // The lights stand round the view's centre, their images centred at x 253-363 and y 172-282;
    // the area just about them is repainted rather than the whole view, so that each edge of it
    // cuts the images of the outer lights (all but the smallest) and the pixels outside every
    // light are few.
    const Rect area{246, 166, 370, 288};
    DrawManager::startup();  // the placements' own dirty rectangles are not what is tested here
    // Both passes, in 5-6-5 or 5-5-5 as the input's length says.
    config().use565 = (size / 40) % 2 != 0;
    DrawManager::DirtyRect(area);
    DrawManager::DrawDirtyRects();
    config().ColoredLighting = true;
    DrawManager::DirtyRect(area);
    DrawManager::DrawDirtyRects();
    config().ColoredLighting = false;
    config().use565 = false;
    sum += DrawManager::ViewPixel(320, 240);
    thelightthingie::UseImages(nullptr, 0, nullptr, 0);
    static volatile unsigned sink;
    sink = sink + sum;
    fuzzworld::emptyWorldButLand();  // there is no land: the draw list is left empty without a walk of its cells
    return 0;
}
