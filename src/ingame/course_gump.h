// CCourseGump: a map item's window. It shows the land of a rectangle of the world, either as the
// density overview of "mdoredap.rle" inside a framed window (art 5021) or as a map picture (a gump
// art above 5021), and the item's course: numbered pins joined by straight legs. While the server
// grants editing (0x56 command 7), a single click adds a pin (on a leg: a new pin at the leg's
// middle), a pin dragged inside the window moves and one dragged out of it is removed; each change
// goes to the server (0x56) and is applied to the item's pins at once.
//
// The pins belong to the map item (CMapObj); the window keeps the item's serial and looks it up
// when it acts, and holds the pins it works on by index, looking them up again each time. A pin
// being dragged is taken out of the list for the drag; any change from the server, the end of
// editing or the window's close cancels the drag and puts the pin back where it was.
#pragma once

#include "gump/core/click_tracker.h"
#include "gump/core/gump.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CButtonGump;
class CMapObj;

// The density overview: the land pixels of "mdoredap.rle" that fall into a world rectangle,
// counted into a grid of the map picture's size.
struct OverviewDensity {
    static constexpr const char* kFileName = "mdoredap.rle";
    static constexpr int kWorldWidth = 5120, kWorldHeight = 4096;

    int width = 0, height = 0;  // the grid's size (the map picture's)
    std::vector<uint8_t> cells;  // row by row; 0 where no land pixel fell
    int highest = 1;             // the highest count (at least 1)

    // Decodes the file's bytes (little-endian int32 columns and rows, then runs: bit 7 set marks
    // (b & 0x7F) land pixels, clear skips as many; runs continue across rows) for the world
    // rectangle (x1, y1)-(x2, y2) into a grid of mapWidth x mapHeight. False (grid empty, with an
    // error line) for a file shorter than its sizes, sizes below 1 or a grid that is not 1..
    // kMaxSide on either side. Decoding stops at the file's end or after columns x rows pixels.
    static constexpr int kMaxSide = 1024;
    bool Decode(const uint8_t* bytes, size_t length, int x1, int y1, int x2, int y2, int mapWidth, int mapHeight);
};

// The leg of a course a point picks: the foot of the perpendicular from the point lies strictly
// between the leg's ends, and of such legs the nearest under 10 pixels wins (the earlier on a tie).
// For the insert marker the point must also lie within the leg's bounds widened by 9 pixels.
struct CourseLeg {
    int number = 0;  // 1 for the leg from pin 1 to pin 2, ...
    int midX = 0, midY = 0;
};
struct CoursePoint {
    int x = 0, y = 0;
};
bool FindCourseLeg(const std::vector<CoursePoint>& pins, int px, int py, bool forMarker, CourseLeg& leg);

class CCourseGump : public CGump {
public:
    static constexpr const char* kDebugName = "Course gump";
    static constexpr int32_t kOverviewArt = 5021, kPinArt = 5020, kClearArt = 5018;
    static constexpr int32_t kToggleOffArt = 5016, kToggleOnArt = 5017, kFrameBase = 5170;
    static constexpr int kPictureX = 24, kPictureY = 31;  // the map picture's corner in the window
    static constexpr int kMaxPins = 50;
    static constexpr int kMaxMapSide = OverviewDensity::kMaxSide;
    static constexpr int kMinimizedWidth = 40, kMinimizedHeight = 20;
    static constexpr int kFont = 3, kHue = 0;
    static constexpr uint16_t kLegColour = 0x7FFF;
    static constexpr int kDensityHue = 348;
    // The server's commands (0x56) and the client's requests.
    enum Command : uint8_t {
        kAppend = 1, kInsert = 2, kMove = 3, kRemove = 4, kClear = 5, kToggleRequest = 6, kEditState = 7, kDenied = 8,
    };

    // For the map item; the map sizes (used with art 5021) must already be capped to kMaxMapSide.
    // `overview`: the density already decoded for this rectangle and size (of a window this one
    // replaces), taken instead of reading the file again.
    CCourseGump(int x, int y, int art, CMapObj& map, int worldX1, int worldY1, int worldX2, int worldY2, int mapWidth,
                int mapHeight, const OverviewDensity* overview = nullptr);
    ~CCourseGump() override;

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int, int) override { CloseOnRButtonUp(); }
    void HandleMouseMove(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    bool IsCourseGump() const override { return true; }

    // Re-renders the whole picture from the map item's pins.
    void Redraw();
    // A change of the pins from the server (commands 1-5, positions as they come on the wire). An
    // append or insert that would take the course past kMaxPins is refused with a log line, and so
    // is an insert, move or removal whose index names no pin (an insert is not appended); the pins
    // are counted with a dragged pin back in its place. A refused edit changes nothing, a pending
    // grab or drag included; an edit that is made cancels it first, the pin put back. The picture is
    // redrawn once, on the next frame (Update) or the next use of the picture, however many edits
    // came before it.
    void ServerEdit(int command, int index, int wireX, int wireY);
    void Update() override { refresh(); }
    // The server's answer to an editing request: granted or ended.
    void SetEditable(bool on);
    // The server refused editing: the toggle shows the state as it stands.
    void EditDenied();

    uint32_t mapSerial() const { return m_mapSerial; }
    // True when the window shows this art, world rectangle and map size.
    bool showsSame(int art, int worldX1, int worldY1, int worldX2, int worldY2, int mapWidth, int mapHeight) const;
    const OverviewDensity& overview() const { return m_density; }
    // False until the first render read the overview file (a window of a map picture has none).
    bool overviewRead() const { return !m_overviewToRead; }
    bool editable() const { return m_editable; }
    bool dragging() const { return m_dragActive; }
    bool markerShown() const { return m_markerShown; }
    int markerX() const { return m_markerX; }
    int markerY() const { return m_markerY; }
    // The buttons, made by the first render (which these run when it has not yet).
    CButtonGump* clearButton()
    {
        refresh();
        return m_clear;
    }
    CButtonGump* toggleButton()
    {
        refresh();
        return m_toggle;
    }
    const GumpBitmap* picture()
    {
        refresh();
        return framePicture(0);
    }
    // How often the whole picture was rendered.
    int redrawCount() const { return m_redraws; }
    // The map item, looked up by its serial; null once it is gone.
    CMapObj* map() const;
    std::vector<CoursePoint> pins() const;

private:
    void send(uint8_t command, int index, int x, int y) const;
    void apply(int command, int index, int x, int y);
    int pinAt(int x, int y) const;  // the last pin whose art holds the point, or -1
    void addPinAt(int x, int y);
    void startDrag(int x, int y);
    void endDrag(int x, int y);
    void cancelDrag();
    void drawBand(int x, int y);
    void eraseBand();
    void redrawKeepingBackup();
    void makeButtons();
    // The buttons show the editing state: the toggle's frame and place, the clear button shown.
    void showEditable();
    // Renders the picture when a server edit left it stale.
    void refresh()
    {
        if (m_stale) Redraw();
    }
    void drawPin(GumpBitmap* p, int x, int y, int number) const;
    void loadOverview();
    void drawOverview(GumpBitmap* p) const;
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint16_t out(uint16_t colour555) const;

    uint32_t m_mapSerial = 0;
    int m_worldX1 = 0, m_worldY1 = 0, m_worldX2 = 0, m_worldY2 = 0;
    int m_mapWidth = 0, m_mapHeight = 0;
    OverviewDensity m_density;
    bool m_overviewToRead = false;  // the overview file is read by the first render
    ClickTracker m_click;
    bool m_editable = false;
    bool m_editSet = false;  // the server set the editing state (before the buttons were made, too)
    bool m_markerShown = false;
    int m_markerX = 0, m_markerY = 0;
    // The press: the pin under it (an index), and the window dragged when there is none.
    int m_grabbed = -1;
    bool m_movingWindow = false;
    // The drag: the pin taken out (its place and index), its neighbours and their numbers.
    bool m_dragActive = false;
    bool m_pinTaken = false;
    int m_takenIndex = 0, m_takenX = 0, m_takenY = 0;
    int m_neighbourCount = 0;
    CoursePoint m_neighbours[2];
    int m_neighbourNumbers[2] = {0, 0};
    int m_hiddenLeg = -1;  // the index of the predecessor whose leg is left out, or -1
    bool m_bandDrawn = false;
    int m_bandX = 0, m_bandY = 0;
    GumpBitmap* m_backup = nullptr;
    bool m_stale = false;
    int m_redraws = 0;
    CButtonGump* m_clear = nullptr;
    CButtonGump* m_toggle = nullptr;
};
