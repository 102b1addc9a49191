// CContainerGump: the window that shows a container's items at their places (backpacks, chests,
// corpses, game boards, the offers of the trade window): the container's gump art with every item
// drawn over it, the item under the mouse lit, and the mouse rules that use, single-click, lift and
// drop. The window names its items by serial only: an item the server deletes while it is hovered or
// pressed is simply not found again.
#pragma once

#include "base/rect.h"
#include "gump/core/click_tracker.h"
#include "gump/core/gump.h"

#include <cstdint>

class CContainerObj;
class CDynamicObj;
struct GumpBound;

class CContainerGump : public CGump {
public:
    static constexpr const char* kDebugName = "container gump";
    static constexpr int32_t kBackpackArt = 60;
    static constexpr int32_t kMinimizedBackpackArt = 80;
    static constexpr int32_t kAnimatedArt = 9;  // art 69 + frame is drawn into it now and then
    static constexpr int32_t kBoardArt = 2330, kBoardArt2 = 2350;
    static constexpr int kBoardYOffset = 20;  // art 2330 is drawn this far down
    static constexpr int32_t kPieceToGumpArt = 11369;
    static constexpr int kPileOffset = 5;
    static constexpr int kHoverHue = 54;  // the lit item's hue number (table entry 53)
    static constexpr int kPlayerGroundLayer = 29;
    // The container windows a server can have open at once (the player's backpack aside): the one
    // raised longest ago closes for a new one.
    static constexpr int kMostOpen = 16;
    // That bound, taken by a container window opened by number: the windows of what the player
    // wears (the backpack, the bank box) are not counted.
    static const GumpBound& servedBound();

    // The window of `container` (may be null for a window without contents), with gump art `art`
    // at (x, y) of `parent` (null for the top level). Plays the art's opening sound.
    CContainerGump(int x, int y, CGump* parent, CContainerObj* container, int32_t art);
    ~CContainerGump() override;

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    void Update() override;
    bool IsDropTarget() const override { return true; }
    bool IsContainerGump() const override { return true; }

    // The owner as a container (null once it went).
    CContainerObj* container() const;
    // Marks the part of the picture inside `rect` (gump coordinates, right and bottom exclusive) to
    // be rendered again. The marks add up to one rectangle, rendered once: on the next frame
    // (Update), draw or hit test, or when the picture is asked for. A container filled item by item
    // thus costs one pass over its items per frame, not one per item.
    void RedrawRect(const Rect& rect);
    void RedrawAll() { RedrawRect(Rect{0, 0, width, height}); }
    // Re-renders the rectangle one contained item covers (nothing while 0x3C is being applied).
    void RedrawItem(const CDynamicObj& item);
    // The contained item under a gump point, or null.
    CDynamicObj* GetItemAt(int x, int y) const;
    // Drops the held item at a gump point: true when a drop message went out, false when refused.
    bool DropHeldItem(int x, int y);

    // The serial of the lit item (0: none) and of the item the last press fell on.
    uint32_t hoveredSerial() const { return m_hovered; }
    uint32_t pressedSerial() const { return m_pressed; }
    int32_t artYOffset() const { return m_artYOffset; }
    // The picture shown, rendered first where it is stale; and how often a render has run.
    const GumpBitmap* picture()
    {
        refresh();
        return framePicture(0);
    }
    int renderCount() const { return m_renders; }
    bool boardMode() const { return artId == kBoardArt || artId == kBoardArt2; }

    // The trade window this gump shows an offer of (set by that window); null otherwise.
    CGump* tradeWindow = nullptr;
    bool partnerOffer = false;  // it shows the other side's offer

    // The player's ground container window (layer 29), or null; closed when the player steps.
    static CContainerGump* playerGroundGump();
    static void CloseGroundContainer();
    // True while a window releases its container's contents (no redraws meanwhile).
    static bool releasingContents();

private:
    // The item and its art for drawing and hit tests.
    struct Shown {
        bool skip = true;
        bool piece = false;   // a board piece: gump art
        int32_t art = -1;     // static art or the piece's gump art
        bool pile = false;
    };
    Shown shownOf(const CDynamicObj& item) const;
    bool itemRect(const CDynamicObj& item, Rect& r) const;
    void drawItem(const CDynamicObj& item, const Rect& clip, uint16_t* target);
    // The offer of the other side of a trade: nothing is lifted from it, nothing dropped into it.
    bool isPartnerOffer() const;
    void pickUpPressed();
    void singleClickPressed();
    void setHovered(uint32_t serial);
    CGump* frontGump() { return parent ? parent : this; }
    void refresh();

    int32_t m_artYOffset = 0;
    uint32_t m_hovered = 0;
    uint32_t m_pressed = 0;
    bool m_buttonDown = false;
    bool m_dragStarted = false;
    ClickTracker m_clicks;
    int m_animationCounter = 0;
    int m_animationFrame = 0;
    bool m_dirty = false;
    Rect m_stale;
    int m_renders = 0;
};
