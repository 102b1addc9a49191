// The demo install's fonts: the 25 bitmap fonts of "fonts.mul" and the three UTF-16 fonts, drawn
// from the system's DejaVu fonts through FreeType, and the replacement font its "verdata.mul" gives.
#pragma once

#include "datagen/font_writer.h"

#include <string>

namespace datagen {

namespace demofonts {
// The bitmap font the demo's patch file replaces (with a monospaced bold face).
constexpr int kPatchedFont = 5;
// The fonts whose glyphs are grey with a coloured outline (their hue recolours the grey only).
constexpr int kPartialHueFonts[] = {0, 1, 2, 3, 7};
}  // namespace demofonts

struct DemoFonts {
    std::vector<std::optional<BitmapFont>> bitmapFonts;  // 25 slots
    BitmapFont patchedFont;                               // the patch file's font kPatchedFont
    std::vector<uint8_t> unicodeFonts[3];                 // "unifont.mul", "unifont1.mul", "unifont2.mul"
};

// Rasterises the demo's fonts (once per process); false with a reason when a system font is missing.
bool makeDemoFonts(const DemoFonts*& fonts, std::string* error);

// Writes "fonts.mul" and the three UTF-16 font files into `dir`.
bool writeDemoFonts(const std::string& dir, std::string* error);

}  // namespace datagen
