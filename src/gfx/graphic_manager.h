// GraphicManager: the palette, the grey-scale table, the animation speed table, the size of the
// gameplay window, the game view gump and the death fade step.
#pragma once

#include <array>
#include <cstdint>

class CMapGump;

// Frames per tile of a body's walk and run.
struct AnimSpeed {
    uint8_t walk = 4;
    uint8_t run = 2;
};

// One entry of the logical palette made for an 8-bit desktop.
struct PaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
};

class GraphicManager {
public:
    static constexpr int kPaletteBytes = 768;
    static constexpr int kAnimBodies = 1000;
    static constexpr int kGreyEntries = 32768;

    // Reads "palette.mul" (a missing or short file leaves the rest black), notes whether the desktop
    // runs with 8 bits per pixel and then builds the logical palette, builds the grey table, clears
    // the game view gump and the death fade step, and loads the animation speeds.
    static void startup();
    // Drops the logical palette; every body takes the default speeds again.
    static void shutdown();
    // Fills the animation speed table from "animinfo.mul": 1000 entries {walk, run}; entries the file
    // does not hold are {4, 2}.
    static void LoadAnimInfo();

    static int getGameplayWindowPixelWidth();
    static int getGameplayWindowPixelHeight();
    static int getGameplayWindowHalfWidth();
    static int getGameplayWindowHalfHeight();
    // Takes 640 x 480 or 800 x 600. Any other size is refused with a warning and the size stays as it
    // was (the size comes from the configuration and from saved desktops); false then.
    static bool setGameplayWindowPixelWidthAndHeight(int width, int height);

    // The 256 red, green, blue triples of "palette.mul".
    static const std::array<uint8_t, kPaletteBytes>& palette();
    static bool is8BitDesktop();
    // The logical palette, only while the desktop is an 8-bit one; null otherwise.
    static const std::array<PaletteEntry, 256>* logicalPalette();

    // The grey of every 15-bit colour: entry 0 is 0; entry i is g in every channel with
    // g = ((536 R + 104 G + 160 B) / 100) >> 3. Valid from the program's start.
    static const uint16_t* GreyTable();
    // The speeds of body `body`; bodies outside 0-999 have the default {4, 2}.
    static AnimSpeed AnimSpeedTable(int body);

    // The game view gump, once GraphicManager::CreateMapGump made it; null until then.
    static CMapGump* mapGump();
    static void setMapGump(CMapGump* gump);

    // 0 while no death fade runs, else the step 1-31.
    static int deathFadeStep();
    static void setDeathFadeStep(int step);

    // Lowers each colour channel of count pixels by one step (0 stays 0): the 5-5-5 channels, or
    // with use565 the 5-6-5 red, the top five green bits (the lowest green bit becomes 0) and blue.
    static void DarkenPixels(uint16_t* pixels, int count);

    // The frame-level operations draw the gumps and the world, which stand above this folder; they
    // are defined with the gump framework (gump/core/graphic_frame.cpp).
    // Creates the game view (hidden) and the main menu, and recreates the gump DC.
    static void CreateMapGump();
    // The whole-screen redraw of every drawn frame: the world pass, or while the death fade runs one
    // step of darkening the game view; then every gump over the whole screen, presented.
    static void UpdateDeathFade();
    // Stores a replacement art item (`length` bytes at `data`) in the data cache: flag -1 removes
    // it. Ids outside 0-65535 are refused with a box, and data shorter than the item is refused with
    // an error; false then.
    static bool UpdateArt(const uint8_t* data, int32_t length, int32_t id, int32_t flag, int32_t version);
};
