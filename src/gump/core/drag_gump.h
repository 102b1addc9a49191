// CDragGump: the picture that follows the mouse while the player carries an item (or the greeting
// card): its picture choices (gump art pieces, gold piles, piles of two, censoring and hues), the
// paperdoll slot it lights, walking with the right button while carrying, and the drop rules with
// their messages. DragLinks: what it asks of the world, the game view and the in-game windows.
#pragma once

#include "gump/core/gump.h"

#include <cstdint>
#include <functional>

// The lifted item as the drag gump needs it (the object manager's record, with the tile data and
// the graphic's classes already looked up).
struct DragItem {
    uint16_t graphic = 0;
    int8_t increment = 0;
    uint16_t hue = 0;  // normalised
    uint16_t amount = 0;
    uint32_t serial = 0;
    uint32_t tileFlags = 0;  // of graphic + increment
    int layer = 0;           // its tile data's layer byte
    bool gold = false;
    bool flesh = false;
    bool blood = false;
    bool scroll = false;
};

namespace dragflag {
constexpr uint32_t Impassable = 0x40;
constexpr uint32_t Surface = 0x200;
constexpr uint32_t Stackable = 0x800;
constexpr uint32_t PartialHue = 0x40000;
constexpr uint32_t Wearable = 0x400000;
}  // namespace dragflag

constexpr int kDropRefusedSound = 81;

// The object under a point of the game view.
struct DropObject {
    enum Kind { None, Land, Mobile, Container, Item } kind = None;
    uint32_t serial = 0;
    bool inReach = true;
    uint16_t graphic = 0;
    uint16_t hue = 0;
    uint16_t amount = 0;
    uint32_t tileFlags = 0;  // of graphic + increment
    int x = 0, y = 0, z = 0;
};

// Where a drop on the ground lands: nothing under the point, refused (beyond the reach, out of
// sight, or on an impassable thing), or at a place.
enum class GroundDrop { Nothing, Refused, TooFar, OutOfSight, Place };

struct DragLinks {
    // The world (points in the game view's coordinates). Empty: nothing is under the point, and
    // nothing can be dropped on the ground.
    std::function<DropObject(int viewX, int viewY)> objectAt;
    // The ground drop at a point: the draw item under it, within 3 tiles of the player, in line of
    // sight, and the height it lands at.
    std::function<GroundDrop(int viewX, int viewY, int& tileX, int& tileY, int& z)> groundDrop;
    std::function<void(int sound)> playSound;  // empty: the sound manager's
    // The item area of a container object's gump (by the container's graphic). Empty: the
    // container table's rectangle.
    std::function<void(uint16_t containerGraphic, int& width, int& height)> containerItemArea;
    // Paperdolls. Empty: no paperdoll takes an item, lights a slot or holds a container.
    std::function<bool(CGump* paperdoll, int layer)> paperdollLayerFree;  // its mobile wears nothing there
    std::function<void(CGump* paperdoll, int layer)> setPaperdollHighlight;  // lit layer (-1 none) and re-render
    std::function<uint32_t(CGump* paperdoll)> paperdollMobileSerial;
    // The worn item at the point (backpack included) is a container: its serial.
    std::function<bool(CGump* paperdoll, int x, int y, uint32_t& containerSerial)> paperdollContainerAt;
    // Container windows: the owner exists and is in reach; the window takes the held item at a
    // point of its own (CContainerGump::DropHeldItem). Empty: refused.
    std::function<bool(CGump* containerGump)> containerOwnerInReach;
    std::function<bool(CGump* containerGump, int x, int y)> dropHeldItem;
    // The spellbook window's book. Empty: 0 (refused).
    std::function<uint32_t(CGump* spellbook)> spellbookSerial;
    // The object manager's item-held flag (empty: held), and the end of a drag gump: the flag and
    // the object manager's drag gump pointer are cleared when they name it.
    std::function<bool()> itemHeld;
    std::function<void(CGump* dying)> dragEnded;
    // The drag gump of the item held on the mouse is deleted (a lost connection). Empty: none is held.
    std::function<void()> deleteHeldItem;
    // A refused drop: the held item goes back where it was lifted from, by the message that puts it
    // there (the drop into its container or onto its place on the ground, the equip on its mobile's
    // layer), as the server puts back a drop it refuses. False, or empty: it has nowhere to go back
    // to (what held it went), and it stays on the mouse.
    std::function<bool()> returnHeldItem;
    // A line for the player, as a system text. Empty: none is shown.
    std::function<void(const char* text)> showSystemText;
};
DragLinks& dragLinks();

class CDragGump : public CGump {
public:
    static constexpr const char* kDebugName = "drag gump";
    static constexpr const char* kGenericDebugName = "generic drag gump";
    static constexpr int kPileOffset = 5;
    static constexpr int32_t kFleshArt = 24871;

    // The drag gump of the lifted item: takes the capture, is linked on top, centred on the mouse.
    explicit CDragGump(const DragItem& item);
    // A drag gump showing one gump art (the greeting card's).
    explicit CDragGump(int32_t gumpArt);
    ~CDragGump() override;

    void OnLButtonDown(int, int) override {}
    void OnLButtonUp(int x, int y) override;
    void OnRButtonDown(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    bool IsDragGump() const override { return true; }
    bool IsClosedByCloseGumps() const override { return false; }

    // The drop on a point of the game view (its coordinates): the game view's drop. Ends the drag
    // (the gump is deleted) or refuses it (see refuse).
    void DropOnGameView(int viewX, int viewY);

    static constexpr const char* kTooFarText = "That is too far away.";
    static constexpr const char* kOutOfSightText = "That is out of sight.";

    // The static art a lifted item is drawn with, and whether it is drawn twice as a pile.
    static int32_t PictureArt(const DragItem& item, bool& pile);

    // A paperdoll that closes while a drag lights it: every drag gump lets go of it.
    static void ForgetHighlight(const CGump* paperdoll);

    // The item was lifted off this paperdoll's figure, which shows it translucent on its layer (its
    // pressed layer): the paperdoll is the lit one from the start, so that it lets go of the picture
    // as soon as the mouse leaves it, or at the drag's end, as any lit paperdoll does.
    void LiftedFrom(CGump* paperdoll);

    CGump* highlightTarget = nullptr;
    int32_t rightButtonDown = 0;
    int32_t greetingCard = 0;
    DragItem item;

private:
    void makeItemPicture();
    // The picture is gump art `art` at its size (the frame table must exist).
    void useGumpArtPicture(int32_t art);
    // Both constructors' tail: centred under the mouse, on top of the gump list, the cursor back to
    // the normal kind, and the first drag step taken.
    void startUnderMouse();
    void finish();
    void passRightButton(int x, int y, bool down);
    // Sound 81; the item goes back where it was lifted from and the drag ends, with the line (null:
    // none) for the player. An item that has nowhere to go back to stays on the mouse.
    void refuse(const char* line = nullptr);
    void dropInto(uint32_t containerSerial);
    void setHighlight(CGump* paperdoll);
    bool itemHeld() const;
};
