/*
 * Keeps the program's shared display settings in one lazily built record and fills it from data
 * files. startup() reads the palette first, because the logical palette for an 8-bit desktop is
 * copied from it, and finishes with the animation speeds. The accessors then read or change that
 * same record, without any locking. The grey table stands apart as a constant built once, and
 * pixel darkening works directly on the caller's buffer.
 */
#include "gfx/graphic_manager.h"

#include "base/report.h"
#include "config/config.h"
#include "data/filemanager.h"
#include "platform/system.h"

#include <memory>

namespace {

// The initial values hold until startup() or a setter runs, so the window already measures 640 x
// 480 before any size is set. mapGump is a plain pointer: nothing here deletes the gump.
struct GraphicState {
    std::array<uint8_t, GraphicManager::kPaletteBytes> palette{};
    bool eightBit = false;
    std::unique_ptr<std::array<PaletteEntry, 256>> logicalPalette;
    std::array<AnimSpeed, GraphicManager::kAnimBodies> animSpeeds{};
    int width = 640;
    int height = 480;
    CMapGump* mapGump = nullptr;
    int deathFadeStep = 0;
};

GraphicState& state()
{
    // Built at the first call, so code running during static initialisation can use it too.
    static GraphicState s;
    return s;
}

// Reads up to `size` bytes of a file found through the search paths; the count read (0 when the
// file is not there).
size_t readFile(const char* name, uint8_t* out, size_t size)
{
    std::FILE* f = FileManager::open(name, "rb");
    if (!f) return 0;
    // The element size is 1, so the count returned is in bytes and a short file shows up as a
    // smaller number.
    size_t got = FileManager::read(out, 1, size, f);
    FileManager::close(f);
    return got;
}

}  // namespace

const uint16_t* GraphicManager::GreyTable()
{
    // Computed at the first call and kept for the rest of the program; entry 0 keeps the zero from
    // the initialiser because the loop starts at 1.
    static const std::array<uint16_t, kGreyEntries> table = [] {
        std::array<uint16_t, kGreyEntries> t{};
        for (int i = 1; i < kGreyEntries; ++i) {
            int r = i >> 10, g = (i >> 5) & 31, b = i & 31;
            // The weights add up to 800, so dividing by 100 leaves a value eight times too large
            // and the shift brings it back to 0-31. White gives 24800 / 100 = 248, then 31; pure
            // red gives 16616 / 100 = 166, then 20.
            int grey = ((536 * r + 104 * g + 160 * b) / 100) >> 3;
            t[static_cast<size_t>(i)] = static_cast<uint16_t>((grey << 10) | (grey << 5) | grey);
        }
        return t;
    }();
    return table.data();
}

void GraphicManager::startup()
{
    ZQReport::debug("GraphicManager::startup: begin.\n");
    GraphicState& s = state();
    // Cleared first, so bytes a short file does not deliver are black even when startup() runs
    // again. A missing file gives 0 bytes and no warning.
    s.palette.fill(0);
    size_t got = readFile("palette.mul", s.palette.data(), s.palette.size());
    if (got > 0 && got < s.palette.size())
        ZQReport::warning("GraphicManager::startup: 'palette.mul' holds %zu of its 768 bytes; the rest stays black.\n",
                          got);

    s.eightBit = platform::desktopMode().bitsPerPixel == 8;
    s.logicalPalette.reset();
    if (s.eightBit) {
        s.logicalPalette = std::make_unique<std::array<PaletteEntry, 256>>();
        for (size_t i = 0; i < 256; ++i)
            (*s.logicalPalette)[i] = PaletteEntry{s.palette[i * 3], s.palette[i * 3 + 1], s.palette[i * 3 + 2], 0};
    }
    GreyTable();
    s.mapGump = nullptr;
    s.deathFadeStep = 0;
    LoadAnimInfo();
}

void GraphicManager::shutdown()
{
    GraphicState& s = state();
    // Frees the array, so a pointer taken earlier from logicalPalette() must not be used any more.
    s.logicalPalette.reset();
    s.animSpeeds.fill(AnimSpeed{});
}

void GraphicManager::LoadAnimInfo()
{
    GraphicState& s = state();
    s.animSpeeds.fill(AnimSpeed{});
    uint8_t bytes[kAnimBodies * 2];
    size_t got = readFile("animinfo.mul", bytes, sizeof bytes);
    // Bytes are taken in pairs and an odd last byte is ignored: with 5 bytes read, bodies 0 and 1
    // are set and byte 4 is dropped.
    for (size_t i = 0; i + 1 < got; i += 2) s.animSpeeds[i / 2] = AnimSpeed{bytes[i], bytes[i + 1]};
    if (got > 0 && got < sizeof bytes)
        ZQReport::warning("GraphicManager::LoadAnimInfo: 'animinfo.mul' holds %zu of its 2000 bytes; the other bodies "
                          "take the default speeds.\n",
                          got);
}

int GraphicManager::getGameplayWindowPixelWidth() { return state().width; }
int GraphicManager::getGameplayWindowPixelHeight() { return state().height; }
int GraphicManager::getGameplayWindowHalfWidth() { return state().width / 2; }
int GraphicManager::getGameplayWindowHalfHeight() { return state().height / 2; }

bool GraphicManager::setGameplayWindowPixelWidthAndHeight(int width, int height)
{
    if (!((width == 640 && height == 480) || (width == 800 && height == 600))) {
        ZQReport::warning("GraphicManager::setGameplayWindowPixelWidthAndHeight: Currently only supports 640x480 & "
                          "800x600.\n");
        return false;
    }
    state().width = width;
    state().height = height;
    return true;
}

const std::array<uint8_t, GraphicManager::kPaletteBytes>& GraphicManager::palette() { return state().palette; }
bool GraphicManager::is8BitDesktop() { return state().eightBit; }
const std::array<PaletteEntry, 256>* GraphicManager::logicalPalette() { return state().logicalPalette.get(); }

AnimSpeed GraphicManager::AnimSpeedTable(int body)
{
    // The test comes before the cast, as a negative body would turn into a huge index.
    if (body < 0 || body >= kAnimBodies) return AnimSpeed{};
    return state().animSpeeds[static_cast<size_t>(body)];
}

CMapGump* GraphicManager::mapGump() { return state().mapGump; }
void GraphicManager::setMapGump(CMapGump* gump) { state().mapGump = gump; }
int GraphicManager::deathFadeStep() { return state().deathFadeStep; }
void GraphicManager::DarkenPixels(uint16_t* pixels, int count)
{
    if (!pixels) return;
    // Each channel: its mask and its lowest bit.
    struct Channel {
        uint16_t mask;
        uint16_t one;
    };
    static constexpr Channel k555[] = {{0x7C00, 0x0400}, {0x03E0, 0x0020}, {0x001F, 0x0001}};
    static constexpr Channel k565[] = {{0xF800, 0x0800}, {0x07C0, 0x0040}, {0x001F, 0x0001}};
    const Channel* channels = config().use565 ? k565 : k555;
    for (int i = 0; i < count; ++i) {
        uint16_t p = pixels[i];
        uint16_t out = 0;
        for (int c = 0; c < 3; ++c) {
            uint16_t v = p & channels[c].mask;
            // A channel already at 0 is left alone, since subtracting would borrow from the
            // channel above it. In 5-5-5, 0x7C1F becomes 0x781E: red and blue drop from 31 to 30
            // and green stays 0.
            out |= v ? static_cast<uint16_t>(v - channels[c].one) : 0;
        }
        pixels[i] = out;
    }
}

// Values are clamped into 0-31: -5 is stored as 0 and 40 as 31.
void GraphicManager::setDeathFadeStep(int step) { state().deathFadeStep = step < 0 ? 0 : (step > 31 ? 31 : step); }
