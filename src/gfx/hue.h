// The hue manager: the hue table of the game's 3000 colour ramps ("hues.mul", patched by the hue
// groups of "verdata.mul"), the nearest hue of a colour, and colour texts of the configuration.
#pragma once

#include "base/color_text.h"

#include <cstdint>

// Hue numbers 1-3000 name the entries 0-2999. Bit 15 of a hue number asks for partial hueing (grey
// pixels only) and bit 14 is kept beside it; bits 0-13 are the number.
constexpr int kHueCount = 3000;
constexpr int kHueColors = 32;
constexpr uint16_t kPartialHueBit = 0x8000;
constexpr uint16_t kHueNumberMask = 0x3FFF;

struct HueEntry {
    uint16_t colors[kHueColors] = {};  // 5-5-5, index 0 darkest
    uint16_t startColor = 0;
    uint16_t endColor = 0;
    char name[20] = {};
};

class HueManager {
public:
    // Loads "hues.mul" (375 groups of a 4-byte header and 8 entries of 88 bytes), makes every ramp
    // colour that is 0 or has bit 15 set 1 (no colour of a ramp is transparent), takes the verdata
    // hue groups from here on, and converts the configured highlight colours.
    static void startup();

    // Entry `index` (0-2999), or null.
    static const HueEntry* GetHueEntry(int index);
    // The entry index of a hue number: bits 14 and 15 are dropped; numbers 1-3000 give 0-2999,
    // anything else -1.
    static int HueIndex(int hue);
    // The 32 colours of a hue number (as HueIndex reads it), or null.
    static const uint16_t* HueColors(int hue);

    // The hue number 1-1000 whose end colour is nearest to the 5-5-5 colour (squared distance of the
    // channels; the lowest number wins a tie); entries whose start and end colours are both 0 are
    // skipped; 0 when every entry was.
    static int FindNearestHue(uint16_t colour);

    // For each notoriety highlight whose configured colour is not 0: a negative value -h makes hue h
    // (1-3000) the notoriety hue, a positive one the nearest hue of that colour; the configured
    // colour is then 0.
    static void ConvertHighlightColors();

    // A colour text to a 5-5-5 colour (see parseColorText, which the configuration below this
    // folder calls directly).
    static int32_t ParseColor(const char* text) { return parseColorText(text); }
};
