// thelightthingie: the light pass of the frame render. Every pixel of a repainted rectangle is
// darkened by the global light level less the player's personal light, and every visible light
// source lifts the darkness inside its light image ("lightidx.mul"/"light.mul"), in grey or, with
// ColoredLighting, per colour channel by the source's graphic. Also the shifted darken tables the
// radar shades with.
#pragma once

#include "base/rect.h"

#include <cstddef>
#include <cstdint>

class CObj;

class thelightthingie {
public:
    static constexpr int kLightIds = 100;  // ids of 100 or more mean no light
    static constexpr int kIndexRecordBytes = 12;
    static constexpr int kMaxDarkness = 31;
    static constexpr int kBlockWidth = 64;
    static constexpr int kBlockHeight = 48;

    // Logs the start, builds the darken tables and maps "lightidx.mul" and "light.mul" from the
    // install folder; fills the world's light hooks.
    static void startup();
    // Logs the end; the mappings stay until the program ends.
    static void shutdown();
    // Uses light images held in memory instead of the files (the caller keeps the bytes alive);
    // null and 0 drop them.
    static void UseImages(const uint8_t* index, size_t indexSize, const uint8_t* data, size_t dataSize);

    // The global light level (a darkness, the server's overall light level) and its change, which
    // redraws the view. The player's personal light is not added to it: it lightens the darkness
    // once, below.
    static int32_t globalLightLevel;
    static void SetGlobalLightLevel(int level);
    // The darkness of a block before the lights: global less the player's personal light, 0..31; 0
    // for a ghost.
    static int DarknessLevel();

    // A light image: width x height lift values, row by row.
    struct LightImage {
        const int8_t* values = nullptr;
        int width = 0;
        int height = 0;
    };
    // Light `id`, checked against the index and the data file; false for none (an id of 100 or
    // more, a record outside the index, an image outside the data or empty).
    static bool GetImage(int id, LightImage& out);
    // The colour code of a light source's graphic in the coloured pass (666 for white light).
    static int ColorCode(int graphic);

    // The owner whose position the light of `o` shines from (the mobile holding an equipped light),
    // and the light id, with the coloured pass's fixed id 2 for some graphics when `colored`.
    static void LightOwner(const CObj& o, bool colored, const CObj*& owner, int& id);
    // The view rectangle of the light image `image` shining from `owner`.
    static Rect LightRect(const CObj& owner, const LightImage& image);

    // Dirties the view rectangles that the light of `o` can reach (with the light either pass draws).
    static void InvalidateLight(const CObj& o);
    // The two passes over one repainted rectangle (view coordinates, one side of the ring's wrap).
    static void ApplyLight(const Rect& r);
    static void ApplyColoredLight(const Rect& r);
};

// The darken table of gfx/spans.h shifted into the blue (0), green (1) and red (2) positions: 32 rows
// of 32 words, entry [L * 32 + c] = (c * (32 - L) / 32) << shift. Built by BuildDarkenTables.
void BuildDarkenTables();
const uint32_t* DarkenShiftTable(int channel);
