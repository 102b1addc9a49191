// CStatusGump: a mobile's status in one of two looks. The full window shows the player's name, sex,
// statistics, hit points, mana, stamina, gold, armor and weight; minimised it is a compact bar (the
// player's three bars, another mobile's hit points under its name in its notoriety hue). The
// player's opens full, any other mobile's always as its bar; at most eight bars of other mobiles
// live at once (a ninth closes the oldest). Bars dragged against each other dock into a group that
// moves, raises and closes as one. A bar answers a target cursor with its mobile, a double-click
// acts on the mobile (or restores the player's window), and a rename the server allows edits the
// name in place.
#pragma once

#include "appstate/status_record.h"
#include "gump/core/gump.h"

#include <cstdint>
#include <vector>

class CInputControlGump;
class CMobile;

class CStatusGump : public CGump {
public:
    static constexpr const char* kDebugName = "status gump";
    static constexpr int32_t kFullArt = 2050, kOwnBarArt = 2051, kOtherBarArt = 2052, kBarWellArt = 2053;
    static constexpr int32_t kBarArt = 2054, kWarBarArt = 2055, kPoisonedBarArt = 2056, kParalysedBarArt = 2057;
    static constexpr int kBarWidth = 109, kBarHeight = 11;
    static constexpr int kTextFont = 1, kTextHue = 902, kNameEditHue = 14;
    static constexpr int kMaxOtherBars = 8;
    static constexpr int kNameChars = 29;
    enum Side : uint8_t { NoSide = 0, Right = 1, Left = 2, Below = 4, Above = 8 };

    // The status of `mobile`, as the full window or (minimised) as its bar, placed around the mouse
    // and kept on the screen. The caller links it at the top level.
    CStatusGump(CMobile& mobile, bool minimised);
    ~CStatusGump() override;

    void Draw(const Rect& rect) override;
    // Its picture's largest rectangle without a transparent pixel.
    Rect OpaqueArea() override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    void OnEnter() override;
    void Update() override;
    bool IsStatusGump() const override { return true; }

    // Renders both pictures from the record (and the mobile's war mode, flags and notoriety).
    void Redraw();
    // Renders them only when something they show changed since the last rendering.
    void RedrawIfChanged();
    // The rename field over the bar (nothing when one is open); the name is empty while it lives.
    void BeginNameEdit();
    // The rename field goes (at the next update); the name shows `name` again.
    void EndNameEdit(const char* name);
    // Leaves the docked group (nothing when free).
    void Undock();
    // Starts a drag of the bar off its mobile in the game view: the bar follows the mouse, which
    // holds it by its middle, and docks where it is let go.
    void BeginDragOff();

    // The bar's fill for a pair: current x 109 / maximum, full when current is above maximum or
    // the maximum is 0.
    static int BarFill(int current, int maximum);
    // The side on which `self` would dock to `candidate`, or NoSide.
    static Side SnapSide(const CStatusGump& self, const CStatusGump& candidate);

    CMobile* mobile() const;
    uint32_t mobileSerial() const { return m_serial; }
    bool docked() const { return m_head != nullptr; }
    bool renaming() const { return m_nameField != nullptr; }
    CInputControlGump* nameField() const { return m_nameField; }
    // The members of the group, from its head in joining order (this alone when free).
    std::vector<CStatusGump*> members() const;
    // The x of the left-most and right-most and the y of the top-most and bottom-most member.
    bool groupBounds(int& left, int& right, int& top, int& bottom) const;
    CStatusGump* groupHead() const { return m_head; }
    CStatusGump* neighbour(Side side) const;
    // Another mobile's bars, oldest first.
    static const std::vector<CStatusGump*>& otherBars();

    StatusRecord record;

private:
    // What the pictures showed when they were last rendered.
    struct Look {
        StatusRecord record;
        int war = 0;
        int flags = 0;
        int hue = 0;
        int notoriety = 0;
        bool renaming = false;
    };
    Look currentLook() const;
    void dock(CStatusGump& candidate, Side side);
    void updateExtremes(CStatusGump& head) const;
    void findSnap();
    void doubleClick();
    void drawBar(GumpBitmap* p, int32_t art, int x, int y, int current, int maximum);

    uint32_t m_serial = 0;
    bool m_dragging = false;
    bool m_buttonHeld = false;
    uint32_t m_firstClickTime = 0;
    int m_clickCount = 0;
    CStatusGump* m_head = nullptr;
    CStatusGump* m_next = nullptr;
    CStatusGump* m_snap = nullptr;
    CStatusGump* m_left = nullptr;
    CStatusGump* m_right = nullptr;
    CStatusGump* m_up = nullptr;
    CStatusGump* m_down = nullptr;
    CStatusGump* m_leftmost = nullptr;
    CStatusGump* m_rightmost = nullptr;
    CStatusGump* m_topmost = nullptr;
    CStatusGump* m_bottommost = nullptr;
    CInputControlGump* m_nameField = nullptr;
    CInputControlGump* m_endedField = nullptr;
    Side m_side = NoSide;
    char m_nameBeforeEdit[StatusRecord::kNameBytes] = {};
    Look m_look;
    bool m_drawn = false;
};

// The status gump of a mobile (the first one at the top level), or null.
CStatusGump* StatusGumpOf(const CMobile& mobile);
// The paperdoll's status button and the status macro: the mobile's status gump raised (the player's
// restored from its bar), or a new one made and linked (full for the player, the bar for others).
CStatusGump* OpenStatusGump(CMobile& mobile);
