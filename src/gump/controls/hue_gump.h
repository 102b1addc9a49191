// The hue pickers: CHueControl, the swatch grid of the character creation screen, and CHueGump, the
// window of 200 swatches in five shades that answers the server's dye request and the colour
// settings of the options window.
#pragma once

#include "gump/core/gump.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CThumbGump;

// A grid of hue-table swatches. Values are table indices (hue number - 1): the owner adds one when
// it stores a chosen value as a hue.
class CHueControl : public CGump {
public:
    static constexpr const char* kDebugName = "hue control";
    static constexpr int32_t kGumpNumber = 2310;
    static constexpr int kMaxRows = 50;
    static constexpr int kMaxColumns = 100;
    static constexpr uint16_t kMarkColour = 0x7FFF;

    // Modes 0-5 pick the grid (any other mode counts as 0); with randomStart a random cell is
    // selected, otherwise row 0, column 0. The listener is told of every selection.
    CHueControl(int x, int y, int width, int height, int mode, CGump* listener, int32_t backgroundArt, bool randomStart);
    ~CHueControl() override;

    // Repaints the background and the swatches into the gump's picture, with the selected cell marked.
    void Render();

    void Draw(const Rect& rect) override { DrawFrameZero(rect); }
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    // The press that picked (and hid the grid) took the mouse capture; the release gives it back,
    // so the next press goes to whatever lies under the mouse.
    void OnLButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;

    // The value of a cell (row and column within the grid).
    int valueAt(int row, int column) const { return values[static_cast<size_t>(row)][static_cast<size_t>(column)]; }

    int32_t mode = 0;
    int32_t rows = 0;
    int32_t columns = 0;
    int32_t firstValue = 0;
    int32_t lastValue = 0;
    std::array<std::array<int16_t, kMaxColumns>, kMaxRows> values{};
    int32_t cellWidth = 1;
    int32_t cellHeight = 1;
    int32_t usedWidth = 0;
    int32_t usedHeight = 0;
    int32_t marginX = 0;
    int32_t marginY = 0;
    int32_t selectedRow = 0;
    int32_t selectedColumn = 0;
    int32_t selectedValue = 0;
    CGump* listener = nullptr;
    int32_t backgroundArt = 0;

private:
    void pick(int x, int y);
};

class CHueGump : public CGump {
public:
    static constexpr const char* kDebugName = "hue gump";
    static constexpr int32_t kArt = 2310;
    // The grid rectangle, edges included: 20 columns by 10 rows of 8 x 8 cells.
    static constexpr int kGridLeft = 34;
    static constexpr int kGridTop = 34;
    static constexpr int kGridRight = 193;
    static constexpr int kGridBottom = 113;
    static constexpr int kCell = 8;
    static constexpr int kColumns = 20;
    static constexpr int kRows = 10;
    static constexpr int kShades = 5;
    static constexpr int kFirstHue = 2;
    static constexpr int kLastHue = 1001;
    static constexpr int32_t kThumbArt = 2117;
    static constexpr int32_t kThumbHoverArt = 2118;
    static constexpr int32_t kOkArt = 2311;
    static constexpr int32_t kOkDownArt = 2312;
    static constexpr int32_t kOkHoverArt = 2313;
    static constexpr int32_t kDyeFallbackArt = 0x4000;
    static constexpr int kPressCursor = 17;
    enum Preview { kPreviewGumpArt = 0, kPreviewName = 1, kPreviewItem = 2 };

    // A picker for a colour setting: its preview is the gump art `gumpNumber` or the setting's name;
    // the options window sets `report` and `onPicked` and links it at the top.
    static CHueGump* CHueGumpForOption(int x, int y, int32_t gumpNumber, int previewKind, const char* settingName, int hue);
    // A picker for the dye request, centred on the screen, at hue 3 in shade 1, previewing the item
    // art; it sends the chosen hue when it closes. The caller links it.
    static CHueGump* CHueGumpForDye(uint32_t serial, uint16_t echo, uint16_t graphic);
    ~CHueGump() override;

    // Repaints the background, swatches, mark and preview into the picture.
    void Redraw();

    // The hue of a grid cell in the current shade.
    int hueAt(int row, int column) const { return 100 * row + 5 * column + shade + kFirstHue; }
    // The cell that shows the mark for `hue`: any hue is placed inside the grid.
    static void markCell(int hue, int& row, int& column);
    // The shade buttons: one shade down or up, with the hue.
    void shadeDown();
    void shadeUp();

    void Draw(const Rect& rect) override { DrawFrameZero(rect); }
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnThumbDrag(int position, int range, CGump* thumb) override;
    bool IsHueGump() const override { return true; }

    int32_t selectedHue = 0;
    int32_t shade = 0;
    int32_t previewKind = kPreviewGumpArt;
    int32_t previewArt = 0;
    // The dye request.
    uint32_t serial = 0;
    uint16_t echo = 0;
    uint16_t graphic = 0;
    bool sendAnswer = false;
    // The options window.
    bool report = false;
    std::function<void(int hue)> onPicked;  // OptionsGump::OnHuePicked: the hue, or -1 when cancelled
    std::string settingName;
    bool cancelled = false;
    // The drag.
    bool pressed = false;
    int32_t pressX = 0;
    int32_t pressY = 0;
    bool pressedOnGrid = false;
    CThumbGump* thumb = nullptr;

private:
    CHueGump(int x, int y);
    void makeChildren();
    void placeThumb();
    bool selectAt(int x, int y);
    void drawPreview(GumpBitmap* picture);
};

// What the pickers ask of the parts above them. Empty entries do what their comment says.
struct HueGumpLinks {
    // The tile flags of an item graphic (0x40000: only its grey pixels take a hue). Empty: 0.
    std::function<uint32_t(uint16_t graphic)> itemFlags;
};
HueGumpLinks& hueGumpLinks();
