// CRadarGump: the overview of the surroundings. One image pixel per map cell around the player,
// coloured from "radarcol.mul" (land tiles by tile number, statics and items by graphic + 0x4000),
// the highest thing of each cell winning, darkened by the light level, and turned 45 degrees into
// the key-coloured diamond of the window's gump art (5010 or 5011) so that it lies like the game
// view; the player's cell blinks white in the middle. One radar exists at a time.
//
// RadarImage does the map work and keeps it between refreshes: the land and statics of the cells
// (which only change when the player moves) are kept unshaded with their heights, and a move by a
// few cells shifts them and reads only the cells the move uncovers. The world's items and
// characters are painted over a copy on each refresh.
#pragma once

#include "gump/core/click_tracker.h"
#include "gump/core/gump.h"

#include <cstdint>
#include <string>
#include <vector>

// The 65536 colours of "radarcol.mul".
class RadarColors {
public:
    static constexpr int kCount = 0x10000;
    static constexpr int kItemBase = 0x4000;
    static constexpr const char* kFileName = "radarcol.mul";

    // Reads the file through the file manager; false (with a warning naming the file) when it cannot
    // be opened, and then every colour stays 0. A short file fills what it holds.
    bool Load();
    // The colours of a whole file's bytes (little-endian words; missing words stay 0).
    void Parse(const uint8_t* bytes, size_t length);
    uint16_t land(int tile) const { return tile >= 0 && tile < kItemBase ? m_colors[static_cast<size_t>(tile)] : 0; }
    // The colour of an item graphic; false for a graphic past the table (0xC000 and above).
    bool item(int graphic, uint16_t& colour) const;
    uint16_t at(int index) const { return m_colors[static_cast<size_t>(index & 0xFFFF)]; }

private:
    std::vector<uint16_t> m_colors = std::vector<uint16_t>(kCount, 0);
};

class RadarImage {
public:
    static constexpr uint16_t kKey555 = 1057;
    static constexpr uint16_t kKey565 = 2113;

    RadarImage(int width, int height, const RadarColors& colors);

    // Rebuilds the image for the player at (px, py) with the darkness (0..31): the kept land and
    // statics where the position allows, then the world's objects, shaded into output pixels.
    void Build(int px, int py, int darkness, bool use565);
    // Forgets the kept cells (the map data changed).
    void Forget() { m_haveBase = false; }

    int width() const { return m_w; }
    int height() const { return m_h; }
    // The output pixel of image column i, row j (map cell x0 + i, y0 + j).
    uint16_t pixel(int i, int j) const { return m_pixels[static_cast<size_t>(j) * m_w + i]; }
    int originX() const { return m_x0; }
    int originY() const { return m_y0; }
    // How many cells the last Build read from the map (tests and the benchmark).
    int cellsRead() const { return m_cellsRead; }

private:
    void readCells(int i0, int j0, int i1, int j1);
    void paint(std::vector<uint16_t>& colours, std::vector<uint8_t>& depth, int cx, int cy, int z, uint16_t colour) const;

    const RadarColors& m_colors;
    int m_w, m_h;
    int m_x0 = 0, m_y0 = 0;
    bool m_far = false;
    bool m_haveBase = false;
    int m_cellsRead = 0;
    int32_t m_mapColumns = 0;   // block columns the map file holds
    int32_t m_staticBlocks = 0;  // block records the statics index holds
    // Unshaded colours (0xFFFF marks the key colour) and heights (z + 128) of land and statics.
    std::vector<uint16_t> m_baseColour;
    std::vector<uint8_t> m_baseDepth;
    std::vector<uint16_t> m_colour;
    std::vector<uint8_t> m_depth;
    std::vector<uint16_t> m_pixels;
};

class CRadarGump : public CGump {
public:
    static constexpr const char* kDebugName = "radar gump";
    static constexpr uint32_t kRefreshMs = 500;
    static constexpr int kMinimizedWidth = 40, kMinimizedHeight = 20;
    static constexpr int kScreenMargin = 160;

    CRadarGump(int x, int y, int art);
    ~CRadarGump() override;

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int, int) override { CloseOnRButtonUp(); }
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    bool IsRadarGump() const override { return true; }

    // Rebuilds the image and the turned picture at once.
    void Refresh();
    // Refreshes when 500 ms have passed since the last refresh and the player moved, the light
    // changed or the world's objects in view changed since.
    void Update() override;
    // Every fifth call toggles the centre pixel between white and what it shows.
    void BlinkPlayer();

    const GumpBitmap* rotated() const { return m_rotated; }
    const RadarImage& image() const { return m_image; }
    // The point of the turned picture where image pixel (i, j) shows first (its upper copy).
    int pictureX(int i, int j) const { return width / 2 - 1 - j + i; }
    int pictureY(int i, int j) const { return j + i; }
    int refreshes() const { return m_refreshes; }

private:
    void compose();
    uint64_t worldSignature() const;

    RadarColors m_colors;
    RadarImage m_image;
    GumpBitmap* m_rotated = nullptr;
    ClickTracker m_click;
    uint16_t m_savedCentre = 0;
    bool m_centreSaved = false;
    uint16_t m_blink = 0;
    uint32_t m_lastRefresh = 0;
    int m_lastX = 0, m_lastY = 0, m_lastDarkness = -1;
    uint64_t m_lastSignature = 0;
    int m_refreshes = 0;
};
