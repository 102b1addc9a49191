// CStackGump: the amount picker of a lifted pile (a slider, the amount typed in digits, OK), which
// hangs on the mouse until it is put down; and CPointerGump, the quest pointer: an arrow standing over
// a map cell in the game view (held to the view's edges when the cell is off screen), turned from the
// player toward the cell, flashing every eleventh frame.
#pragma once

#include "gump/core/gump.h"

#include <cstdint>
#include <string>

class CDynamicObj;
class CThumbGump;
struct GumpBound;

class CStackGump : public CGump {
public:
    static constexpr const char* kDebugName = "stack gump";
    static constexpr int32_t kArt = 2140, kOkUp = 2141, kOkDown = 2142, kOkHover = 2076;
    static constexpr int32_t kThumbArt = 2117, kThumbHover = 2118;
    static constexpr int kThumbX = 28, kThumbY = 16, kTrackEnd = 136;
    static constexpr int kOkX = 102, kOkY = 37;
    static constexpr int kTextX = 29, kTextY = 42, kCaretX = 30;
    static constexpr int kFont = 1, kHue = 902;
    // The pickers open at once (one per pile; a server's 0x24 can name a new pile each time): the
    // one raised longest ago closes for a new one, as the player's close closes it.
    static constexpr int kMostOpen = 4;
    static const GumpBound& bound();

    // The picker of `pile` at (x, y): the pile's whole amount chosen.
    CStackGump(int x, int y, CDynamicObj* pile);
    ~CStackGump() override;

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnThumbDrag(int position, int range, CGump* thumb) override;
    void OnThumbRelease(int position, int range, CGump* thumb) override;
    void OnKeyPress(uint32_t key) override;
    bool IsStackGump() const override { return true; }

    // OK (the button, and Enter): the window closes and the chosen amount of the pile is lifted
    // (nothing for 0, or when the pile has gone meanwhile: it is looked up by its serial).
    void Ok();
    // Hangs the window on the mouse from its centre, with the capture, until the button goes up.
    void StartFollowingMouse();

    int amount() const { return m_amount; }
    int maximum() const { return m_maximum; }
    const std::string& text() const { return m_text; }
    uint32_t pileSerial() const { return m_pile; }

private:
    void render();
    void amountChanged(bool moveThumb);

    bool m_dragging = false;
    bool m_typing = false;
    int m_amount = 0;
    int m_maximum = 0;
    std::string m_text;
    uint32_t m_pile = 0;
    CThumbGump* m_thumb = nullptr;
};

class CPointerGump : public CGump {
public:
    static constexpr const char* kDebugName = "pointer gump";
    static constexpr int32_t kArt = 4500;  // 4500-4507, one per direction
    static constexpr int kFlashPeriod = 10;
    static constexpr int kFlashHue = 35;  // table entry 34

    CPointerGump(int mapX, int mapY, int kind);
    ~CPointerGump() override;

    void Draw(const Rect& rect) override;
    bool IsPointInside(int, int) override { return false; }
    void Update() override;
    bool IsClosedByCloseGumps() const override { return false; }
    bool IsPointerGump() const override { return true; }

    void setTarget(int mapX, int mapY)
    {
        m_mapX = mapX;
        m_mapY = mapY;
    }
    int mapX() const { return m_mapX; }
    int mapY() const { return m_mapY; }
    int kind() const { return m_kind; }
    // The arrow shown (0-7: art 4500 + it) and whether the last update flashed.
    int arrow() const { return m_arrow; }
    bool flashed() const { return m_flashed; }
    // The arrow of a direction 0-255 from the player to the cell.
    static int ArrowFor(int direction);

private:
    int m_mapX = 0;
    int m_mapY = 0;
    int m_kind = 0;
    int m_flashCounter = 0;
    int m_arrow = 0;
    bool m_flashed = false;
};
