/*
 * Connects the gump side of dragging to the world through dragLinks(). A lift goes from the object
 * manager's lifted-item record through MakeDragItem() into a new drag gump. While it is held, the
 * links describe the object under the cursor or judge the ground there. A refused drop is answered
 * by sending the item back to where the record says it came from. The object manager's dragGump
 * and itemHeld are the shared state, and dragEnded clears both together.
 */
#include "world/scene/drag_world.h"

#include "gump/core/tooltip_gump.h"
#include "gump/text/text_manager.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "world/model/landtile.h"
#include "world/model/mapmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/tiledata.h"
#include "world/model/world_hooks.h"

namespace {

constexpr int kDropRange = 3;
constexpr int kEyeHeight = 12;
constexpr uint32_t kSightMask = 64;

// Averages two opposite corners of the land tile. The division truncates toward zero, so corners 5
// and 10 give 7.
int landZ(int x, int y)
{
    const int8_t* c = MapManager::GetCornerZ(x, y);
    return (c[1] + c[3]) / 2;
}

// Mobile is tested before container, so an object that is both counts as a mobile. A null object
// yields the default description, and one that is not dynamic keeps the default serial.
DropObject describe(CObj* o)
{
    DropObject d;
    if (!o) return d;
    d.kind = o->IsMobile() ? DropObject::Mobile : o->IsContainer() ? DropObject::Container : DropObject::Item;
    d.inReach = o->IsInReach();
    d.graphic = o->graphic;
    d.hue = o->hue;
    d.amount = o->amount;
    d.tileFlags = o->GetTileFlags();
    d.x = o->locX;
    d.y = o->locY;
    d.z = o->locZ;
    if (o->IsDynamic()) d.serial = static_cast<CDynamicObj*>(o)->serial;
    return d;
}

}  // namespace

DragItem MakeDragItem(const LiftedItem& l)
{
    DragItem d;
    d.graphic = l.graphic;
    d.increment = l.increment;
    d.hue = l.hue;
    d.amount = l.amount;
    d.serial = l.serial;
    // Tile data is read for the graphic with its increment, wrapped to 14 bits (0x3FFF plus 1
    // reads entry 0), while the art classes below go by the base graphic alone.
    const ItemTileData& t = itemTile((l.graphic + l.increment) & 0x3FFF);
    d.tileFlags = t.flags;
    d.layer = t.quality;
    d.gold = IsGoldArtId(l.graphic);
    d.flesh = IsFleshArtId(l.graphic);
    d.blood = IsBloodArtId(l.graphic);
    d.scroll = IsScrollArtId(l.graphic);
    return d;
}

GroundDrop GroundDropAt(const CDrawItem* under, int& tileX, int& tileY, int& z)
{
    if (!under) return GroundDrop::Nothing;
    const CPlayerMobile* p = CObjectManager::player;
    if (!p) return GroundDrop::Refused;
    tileX = under->locX;
    tileY = under->locY;
    int dx = tileX - p->locX, dy = tileY - p->locY;
    // The range is a square: an offset of (3, -3) is allowed, (4, 0) is not.
    if (dx < -kDropRange || dx > kDropRange || dy < -kDropRange || dy > kDropRange) return GroundDrop::TooFar;
    if (!MapManager::IsLineClear(p->locX, p->locY, p->locZ + kEyeHeight, tileX, tileY, under->locZ, kSightMask))
        return GroundDrop::OutOfSight;
    z = 0;
    // Searches back through the draw chain from the picked item for something to rest on. Items
    // that are neither surface nor impassable are passed over, so a drop aimed at a small item
    // lands on the table or land beneath it. Surface is tested before impassable, so an item with
    // both flags accepts the drop on its top.
    for (const CDrawItem* d = under; d; d = d->prevDraw) {
        if (d->IsLand()) {
            z = landZ(d->locX, d->locY);
            return GroundDrop::Place;
        }
        uint32_t flags = d->GetTileFlags();
        if (flags & dragflag::Surface) {
            z = d->GetTopZ();
            return GroundDrop::Place;
        }
        if (flags & dragflag::Impassable) return GroundDrop::Refused;
    }
    // The chain ended without land or a surface; z is still 0.
    return GroundDrop::Place;
}

bool ReturnLiftedItem()
{
    const LiftedItem& l = CObjectManager::liftedItem;
    if (!CObjectManager::itemHeld || l.holderGone) return false;
    CClientSock* sock = currentConnection();
    if (!sock) return false;
    if (l.mobile) {
        PacketStorage<kEquipItemLength> m;
        BuildEquipItem(m, l.serial, static_cast<uint8_t>(l.layer), l.mobile->serial);
        sock->SendPacket(m);
    } else {
        PacketStorage<kDropItemLength> m;
        BuildDropItem(m, l.serial, static_cast<uint16_t>(l.x), static_cast<uint16_t>(l.y), static_cast<int8_t>(l.z),
                      l.container ? l.container->serial : 0xFFFFFFFFu);
        sock->SendPacket(m);
    }
    return true;
}

std::function<CDrawItem*(int viewX, int viewY)>& drawItemAtViewPoint()
{
    static std::function<CDrawItem*(int, int)> f;
    return f;
}

void InstallWorldDragLinks()
{
    DragLinks& l = dragLinks();
    l.objectAt = [](int vx, int vy) { return describe(CObjectManager::GetObjAtScreenLoc(vx, vy)); };
    l.groundDrop = [](int vx, int vy, int& tx, int& ty, int& z) {
        CDrawItem* under = drawItemAtViewPoint() ? drawItemAtViewPoint()(vx, vy) : nullptr;
        return GroundDropAt(under, tx, ty, z);
    };
    l.itemHeld = [] { return CObjectManager::itemHeld; };
    l.dragEnded = [](CGump* dying) {
        // Only the current drag gump may clear the state, so the end of an older one cannot cancel
        // a newer lift.
        if (CObjectManager::dragGump != dying) return;
        CObjectManager::dragGump = nullptr;
        CObjectManager::itemHeld = false;
    };
    l.returnHeldItem = ReturnLiftedItem;
    l.showSystemText = [](const char* text) { TextManager::AddSystemText(0, 3, text); };
    l.deleteHeldItem = [] {
        if (CGump* g = CObjectManager::dragGump) DestroyGump(g);  // its end clears the pointer and the flag
    };
    worldHooks().createDragGump = [](const LiftedItem& lifted) -> CGump* { return new CDragGump(MakeDragItem(lifted)); };
}
