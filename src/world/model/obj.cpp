// CObj, CPreviewObj and CDynamicObj: statics and server items, their placement in the world, in
// containers and on mobiles, their removal, release and destruction, and their overhead texts.
#include "world/model/objects.h"

#include "base/lifecycle.h"
#include "base/report.h"
#include "config/config.h"
#include "gfx/skip_draw_handler.h"
#include "world/model/animdata.h"
#include "world/model/drawmanager.h"
#include "world/model/geometry.h"
#include "world/model/multi.h"
#include "world/model/objectmanager.h"
#include "world/model/pool.h"
#include "world/model/tiledata.h"
#include "world/model/world_hooks.h"

#include <vector>

// Moves objects between their places: the world list, a container's contents chain or a mobile's
// layer slot, with detached at 1 while an object is in none of them. Each move first takes the
// object out of its present place, then links it into the new one. worldLinks serves both the
// world list and the contents chain, and container tells which of them it belongs to. Releasing a
// pooled object announces it gone, unlinks it, deletes its texts and hands it back to its pool;
// InitStatic or InitDynamic sets it up again when it is taken. Windows and barks are reached
// through worldHooks, whose entries may be empty.
bool g_buildingPoolBlock = false;
bool CObj::deletingTexts = false;
bool g_notorietyAbove100Seen = false;

namespace {

DrawItemPool<CObj, 512> g_staticPool;
DrawItemPool<CDynamicObj, 64> g_dynamicPool;

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The caller's pointer is cleared before the hook runs, so code reached from the hook finds the
// field already null and cannot delete the same gump twice. Without a hook the pointer is simply
// dropped.
void deleteGump(CGump*& gump)
{
    CGump* g = gump;
    gump = nullptr;
    if (g && worldHooks().deleteGump) worldHooks().deleteGump(g);
}

}  // namespace

// ---- small operations

uint16_t NormalizeHue(uint16_t hue)
{
    // The low 14 bits are the hue index and the top two bits are flags. Index 0 keeps bit 15
    // alone, so 0x4000 becomes 0; an index of 3000 or more becomes 1 with both flags kept, so
    // 0x8BB8 (index 3000) becomes 0x8001.
    uint16_t index = hue & 0x3FFF;
    if (index == 0) return hue & 0x8000;
    if (index >= 3000) return static_cast<uint16_t>((hue & 0xC000) | 1);
    return hue;
}

bool IsFleshArtId(int id)
{
    return id == 6941 || id == 6942 || inRange(id, 7389, 7408) || inRange(id, 7583, 7588) || inRange(id, 7597, 7602);
}

bool IsBloodArtId(int id)
{
    // Both ends of a range are inclusive. The gap from 7389 to 7408 belongs to IsFleshArtId, so no
    // id is both flesh and blood.
    static const int kRanges[][2] = {{3616, 3616}, {3618, 3619}, {4379, 4385}, {4622, 4630}, {4650, 4656},
                                     {4677, 4685}, {4702, 4705}, {4719, 4722}, {4728, 4731}, {7367, 7388},
                                     {7409, 7442}, {7570, 7582}};
    for (const auto& r : kRanges)
        if (inRange(id, r[0], r[1])) return true;
    return false;
}

bool IsScrollArtId(int id) { return inRange(id, 3827, 3833) || inRange(id, 7981, 8044); }
bool IsGoldArtId(int id) { return id == 654 || id == 3821; }
bool IsFixedLightGraphic(int id) { return inRange(id, 14612, 14633) || inRange(id, 15874, 15883); }

// ---- CObj

CObj::CObj() = default;

CObj::~CObj()
{
    // For a derived object this is a repeat: its own destructor has announced it and detached it
    // already, so the announcement and the removal here do nothing.
    AnnounceGone();
    if (!detached) CObj::RemoveFromWorld();
    DeleteAllTexts();
    UnlinkFromMultiList();
}

void CObj::AnnounceGone()
{
    if (m_goneAnnounced) return;
    // Set before the call, so that a release or destructor reached from objectGone does not
    // announce the object a second time.
    m_goneAnnounced = true;
    objectGone(*this);
}

void CObj::InitStatic(int graphicValue)
{
    ResetStatic(graphicValue);
    const ItemTileData& t = itemTile(graphic);
    // ResetStatic has just zeroed amount and hue, so the tile's defaults must be filled in after
    // it.
    amount = itemDefaultAmount(t);
    hue = NormalizeHue(t.hue);
}

void CObj::ResetStatic(int graphicValue)
{
    SetGraphic(graphicValue);
    graphicIncrement = 0;
    amount = 0;
    hue = 0;
    locX = -1;
    locY = -1;
    locZ = 0;
    // The links are overwritten, not unlinked, and the text chain below is dropped without
    // deleting it. The object must therefore be out of all lists and without texts before it gets
    // here, which Release sees to.
    worldLinks = lightLinks = animLinks = foliageLinks = multiLinks = ListLinks<CObj>{};
    nextDraw = prevDraw = nullptr;
    inList = 0;
    texts = nullptr;
    detached = 1;
    inLightList = 0;
    lightByte = 0;
    foliageCache = 0;
    objFlags = 0;
    // A recycled object counts as a new one, so its next release is announced again.
    m_goneAnnounced = false;
}

// A released object waits on the static free list; objects made with new (multi pieces) join it
// too and are never deleted afterwards.
void CObj::Release()
{
    // Comes first, while the object still has its place, links and texts; giveBack comes last
    // because the pool may hand the object out again from then on.
    AnnounceGone();
    if (!detached) RemoveFromWorld();
    if (inList) RemoveFromDrawList();
    DeleteAllTexts();
    UnlinkFromMultiList();
    g_staticPool.giveBack(this);
}

uint32_t CObj::GetTileFlags() const { return itemTile(DisplayedGraphic()).flags; }

int CObj::GetTopZ() const
{
    int h = GetHeight();
    // A stair counts for half its height, rounded down: at z 10 with height 15 the top is 10 + 7 =
    // 17.
    if (GetTileFlags() & TileFlag::StairLike) h /= 2;
    return locZ + h;
}

void CObj::SetMultiComponent(bool on)
{
    // Bit 0 of objFlags marks a multi piece. ResetStatic clears it, so LoadItemMulti sets it after
    // the piece has been taken from the pool.
    if (on) objFlags |= 1u;
    else objFlags &= ~1u;
}

int CObj::GetHeight() const { return itemTile(DisplayedGraphic()).height; }
int CObj::GetHeldLightImage() const { return itemTile(DisplayedGraphic()).lightImage; }

int CObj::GetArt() const
{
    if (graphic > 0x4000) return -1;
    // Gold shows its amount by its art: up to 1 coin the graphic itself, 2 to 5 the next one, 6 or
    // more the one after. Graphic 3821 with 5 coins gives 3821 + 16384 + 1 = 20206.
    if (IsGold()) return graphic + 0x4000 + (amount <= 1 ? 0 : amount <= 5 ? 1 : 2);
    return DisplayedGraphic() + 0x4000;
}

int CObj::ShownArt() const { return config().CensorFlesh && IsFleshArt() ? 8487 + 0x4000 : GetArt(); }

// Gold is left out because GetArt already changes its picture with the amount.
bool CObj::IsPile() const { return (GetTileFlags() & TileFlag::Stackable) && !IsGold() && amount > 1; }

bool CObj::IsLightSource() const
{
    return (GetTileFlags() & TileFlag::LightSource) != 0 || IsFixedLightGraphic(graphic);
}

const char* CObj::GetName() const
{
    bool plural = (itemTile(DisplayedGraphic()).flags & TileFlag::Stackable) && amount > 1;
    return CObjectManager::GetTileName(DisplayedGraphic(), plural);
}

bool CObj::IsInside(const CObj* other) const
{
    if (!other || !IsDynamic()) return false;
    // Starts at the holder, so an object is not inside itself. AddToContainer asks this of the
    // target container to refuse a loop.
    for (const CContainerObj* c = static_cast<const CDynamicObj*>(this)->container; c; c = c->container)
        if (c == other) return true;
    return false;
}

int CObj::NestingDepth() const
{
    if (!IsDynamic()) return 0;
    int depth = 0;
    // The count stops at kMaxNesting + 1, which is enough for the callers to see that the limit is
    // passed.
    for (const CContainerObj* c = static_cast<const CDynamicObj*>(this)->container; c && depth <= kMaxNesting;
         c = c->container)
        ++depth;
    return depth;
}

int CObj::HeldLevels() const
{
    // Counts the levels of objects below this one: 0 for an empty container, 1 for a bag of loose
    // items, 2 when that bag holds a filled pouch. The result goes no higher than kMaxNesting + 1.
    if (!IsContainer()) return 0;
    // Breadth first, one level at a time, stopping past the cap.
    std::vector<const CContainerObj*> level{static_cast<const CContainerObj*>(this)}, below;
    int levels = 0;
    while (levels <= kMaxNesting) {
        below.clear();
        for (const CContainerObj* c : level) {
            for (const CObj* o = c->contents; o; o = o->worldLinks.next)
                if (o->IsContainer()) below.push_back(static_cast<const CContainerObj*>(o));
            // A mobile's worn items are not in its contents chain, so its layer slots are searched
            // as well.
            if (c->IsMobile())
                for (const CDynamicObj* item : static_cast<const CMobile*>(c)->layers)
                    if (item && item->IsContainer()) below.push_back(static_cast<const CContainerObj*>(item));
        }
        bool holds = false;
        // A level counts as soon as one of its containers holds something, even when nothing held
        // is itself a container; the next round then starts with an empty level and ends the loop.
        for (const CContainerObj* c : level) holds = holds || c->FirstHeld();
        if (!holds) break;
        ++levels;
        level.swap(below);
    }
    return levels;
}

int32_t CObj::SortPriority() const
{
    // Orders things that share a z: at z 10 a flat background tile gets 9, a flat tile without the
    // flag 10, a tile with height 11, and a background tile with height 10 again.
    int32_t p = locZ;
    if (GetTileFlags() & TileFlag::Background) p -= 1;
    if (GetHeight() > 0) p += 1;
    return p;
}

namespace {

// The size of static art item `art` (0x4000 and up); false when it is missing or land art.
bool staticArtSize(int art, int& width, int& height)
{
    const ArtItem* item = SkipDrawHandler::GetArt(art);
    if (!item || item->isLand()) return false;
    width = item->width();
    height = item->height();
    return true;
}

}  // namespace

// Bounds from the static art (the flesh substitute while censoring), else a land diamond.
void CObj::CalcBounds()
{
    WorldPixel g = worldPixel(locX, locY, locZ);
    int art = ShownArt();
    int w = 0, h = 0;
    if (art >= 0 && staticArtSize(art, w, h)) {
        if (IsPile()) {
            // A pile is reckoned 5 pixels wider and higher than its single art.
            w += 5;
            h += 5;
        }
        bottom = g.y + 43;
        top = bottom - h;
        left = g.x - (w >> 1);
        right = left + w;
        return;
    }
    top = g.y;
    bottom = top + kLandSize;
    left = g.x;
    right = left + kLandSize;
}

void CObj::LeaveSideLists()
{
    // The animated and foliage lists are left without asking the tile flags, so a graphic that
    // changed since the object joined them cannot leave it behind. The light list has its own
    // mark, which also keeps the light area from being invalidated for an object that gave no
    // light.
    CObjectManager::animatedList.unlink(this);
    if (inLightList) {
        CObjectManager::lightList.unlink(this);
        inLightList = 0;
        if (worldHooks().invalidateLightArea) worldHooks().invalidateLightArea(*this);
    }
    CObjectManager::foliageList.unlink(this);
}

void CObj::JoinWorldSideLists()
{
    uint32_t flags = GetTileFlags();
    if (flags & TileFlag::Animated) CObjectManager::animatedList.pushFront(this);
    if (flags & TileFlag::Foliage) CObjectManager::foliageList.pushFront(this);
    // The mark keeps the object from being linked twice, as SetEquipLayer puts worn lights into
    // the same list.
    if (IsLightSource() && !inLightList) {
        CObjectManager::lightList.pushFront(this);
        inLightList = 1;
        if (worldHooks().invalidateLightArea) worldHooks().invalidateLightArea(*this);
    }
}

void CObj::UnlinkFromMultiList()
{
    if (IsMultiComponent()) CObjectManager::multiList.unlink(this);
}

// Out of the contents list of the holding container, or out of the world list.
void CObj::UnlinkFromWorldOrContainer()
{
    // For an item in a layer slot the holder is the mobile, but its worldLinks are empty and it
    // does not head the contents, so the chain stays as it is; the slot itself is cleared by
    // CDynamicObj::RemoveFromWorld.
    CContainerObj* holder = IsDynamic() ? static_cast<CDynamicObj*>(this)->container : nullptr;
    if (holder) {
        holder->ContentsChanged();
        if (holder->contents == this) holder->contents = static_cast<CDynamicObj*>(worldLinks.next);
        if (worldLinks.prev) worldLinks.prev->worldLinks.next = worldLinks.next;
        if (worldLinks.next) worldLinks.next->worldLinks.prev = worldLinks.prev;
        worldLinks = ListLinks<CObj>{};
    } else {
        CObjectManager::worldList.unlink(this);
    }
    detached = 1;
}

void CObj::RemoveFromWorld()
{
    if (inList) RemoveFromDrawList();
    LeaveSideLists();
    UnlinkFromWorldOrContainer();
    DrawManager::RoofMayHaveChanged();
}

void CObj::AddToWorld(int x, int y, int z)
{
    // Leaves the old place first, while its links and position still describe it.
    if (!detached) RemoveFromWorld();
    CObjectManager::worldList.pushBack(this);
    locX = static_cast<int16_t>(x);
    locY = static_cast<int16_t>(y);
    locZ = static_cast<int16_t>(z);
    // A mobile put into the world stands at its z until a step or a stair says otherwise.
    if (IsMobile()) static_cast<CMobile*>(this)->drawZ = z;
    detached = 0;
    AddToDrawList();
    JoinWorldSideLists();
    // Mobiles never make a roof; the player's own moves find the roof again where they happen.
    if (!IsMobile()) DrawManager::RoofMayHaveChanged();
    // The player's personal light bears on the whole view, so the radar and all of the screen are
    // refreshed, as they are when the player leaves the world.
    if (IsPlayer()) {
        int light = static_cast<CDynamicObj*>(this)->personalLight;
        if (light != 0) {
            if (worldHooks().refreshRadar) worldHooks().refreshRadar();
            DrawManager::InvalidateAll();
        }
    }
}

void CObj::AddToContainer(CContainerObj* holder, int x, int y, int z)
{
    // Both refusals come before anything is touched, so a refused object stays where it was. The
    // last test stops a container from going into something it already holds, which would close
    // the chain of holders into a loop.
    if (!IsDynamic() || !holder || holder == this || holder->IsInside(this)) {
        ZQReport::error("CObj::AddToContainer: this object cannot go into that container; ignored.\n");
        return;
    }
    // The holder's own depth, one level for this object and the levels below it must fit the
    // limit. A bag with loose items (1) put into a backpack worn by a mobile (depth 1) makes 1 + 1
    // + 1 = 3.
    if (holder->NestingDepth() + 1 + HeldLevels() > kMaxNesting) {
        ZQReport::error("CObj::AddToContainer: 0x%08X would be held more than %d deep; ignored.\n",
                        static_cast<CDynamicObj*>(this)->serial, kMaxNesting);
        return;
    }
    CDynamicObj* self = static_cast<CDynamicObj*>(this);
    if (!detached) RemoveFromWorld();
    locX = static_cast<int16_t>(x);
    locY = static_cast<int16_t>(y);
    locZ = static_cast<int16_t>(z);
    // The insertion point: before the first content the order puts after this one.
    auto before = [&](const CDynamicObj* c) {
        // Graphic 11000 keeps its contents by rising x, 4006 by falling y, a spellbook by rising
        // amount, and other holders put the newest first. On a tie the new item goes ahead: x 3
        // put among 1, 3, 5 lands before the old 3.
        if (holder->graphic == 11000) return c->locX >= locX;
        if (holder->graphic == 4006) return c->locY <= locY;
        if (holder->IsSpellbook()) return c->amount >= amount;
        return true;
    };
    CDynamicObj* prev = nullptr;
    CDynamicObj* next = holder->contents;
    while (next && !before(next)) {
        prev = next;
        next = static_cast<CDynamicObj*>(next->worldLinks.next);
    }
    worldLinks.prev = prev;
    worldLinks.next = next;
    if (next) next->worldLinks.prev = this;
    if (prev) prev->worldLinks.next = this;
    else holder->contents = self;
    holder->ContentsChanged();
    self->container = holder;
    detached = 0;
    if (worldHooks().contentAdded) worldHooks().contentAdded(*holder, *self);
    // The shop window is told through the holder of the 11000 container, so nothing is sent while
    // that container is itself unheld.
    if (holder->graphic == 11000 && holder->container && worldHooks().shopEntryChanged)
        worldHooks().shopEntryChanged(*holder->container, self->serial);
    if (holder->IsCorpse() && !holder->container && !holder->detached) holder->AddToDrawList();
}

void CObj::SetEquipLayer(CMobile* mobile, int layerIndex)
{
    if (!IsDynamic() || !mobile || mobile == this || layerIndex < 0 || layerIndex >= kMobileLayers) {
        ZQReport::error("CObj::SetEquipLayer: layer %d of that mobile cannot hold this object; ignored.\n",
                        layerIndex);
        return;
    }
    if (mobile->NestingDepth() + 1 + HeldLevels() > kMaxNesting) {
        ZQReport::error("CObj::SetEquipLayer: 0x%08X would be held more than %d deep; ignored.\n",
                        static_cast<CDynamicObj*>(this)->serial, kMaxNesting);
        return;
    }
    CDynamicObj* self = static_cast<CDynamicObj*>(this);
    if (!detached) RemoveFromWorld();
    // An object still on the slot is replaced: it leaves the world (the server sends it anew wherever
    // it went), so that nothing keeps it detached for the rest of the session.
    if (CDynamicObj* old = mobile->layers[layerIndex]; old && old != self) old->Release();
    self->layer = static_cast<uint8_t>(layerIndex);
    // A worn item is known by its slot and its container pointer, not by the contents chain, so
    // its worldLinks stay empty.
    mobile->layers[layerIndex] = self;
    self->container = mobile;
    worldLinks = ListLinks<CObj>{};
    detached = 0;
    // Set after the old item's release, because that removal works both flags out again from the
    // slots.
    if (layerIndex == 1 || layerIndex == 2) mobile->handsFull = 1;
    if (layerIndex == kMountLayer) mobile->mounted = 1;
    // Layer 0 gives no light and needs no paperdoll redraw.
    if (layerIndex == 0) return;
    if (IsLightSource() && !inLightList) {
        CObjectManager::lightList.pushFront(this);
        inLightList = 1;
        if (worldHooks().invalidateLightArea) worldHooks().invalidateLightArea(*this);
    }
    if (worldHooks().redrawPaperdolls) worldHooks().redrawPaperdolls(*mobile);
}

// ---- overhead texts

int CObj::TextCount(int speechType) const
{
    int n = 0;
    for (const ObjText* t = texts; t; t = t->older)
        if (speechType < 0 || t->speechType == speechType) ++n;
    return n;
}

void CObj::DeleteText(ObjText* t)
{
    // The chain runs from the newest text at the head to the oldest. The entry is unlinked and
    // deleted before the bark, so a ForgetText call made while the bark goes finds no entry for
    // it.
    if (t->newer) t->newer->older = t->older;
    else texts = t->older;
    if (t->older) t->older->newer = t->newer;
    void* bark = t->bark;
    delete t;
    if (bark && worldHooks().deleteBark) worldHooks().deleteBark(bark);
}

void CObj::TrimTexts()
{
    // Texts of every kind count, but only those of type 0 go. Three of type 0 lose the oldest, and
    // the new one makes three again; with two kept texts and one of type 0, the latter goes.
    while (TextCount() > 2) {
        ObjText* oldest = nullptr;
        for (ObjText* t = texts; t; t = t->older)
            if (t->speechType == 0) oldest = t;
        if (!oldest) break;
        DeleteText(oldest);
    }
    // Kept texts stay past new speech, but not without end: beyond kMostTexts the oldest of any
    // kind goes, so that a server repeating kept texts leaves a few over the object.
    while (TextCount() >= kMostTexts) {
        ObjText* oldest = texts;
        while (oldest->older) oldest = oldest->older;
        DeleteText(oldest);
    }
}

void CObj::AddText(const char* text, uint16_t hueValue, int font, CGump* parent, int speechType)
{
    TrimTexts();
    ObjText* t = new ObjText;
    t->speechType = speechType;
    t->older = texts;
    if (texts) texts->newer = t;
    texts = t;
    if (worldHooks().createBark) t->bark = worldHooks().createBark(*this, text, hueValue, font, parent, speechType);
}

void CObj::ClearTexts()
{
    for (ObjText* t = texts; t;) {
        // Read before DeleteText frees the entry.
        ObjText* older = t->older;
        if (t->speechType == 0) DeleteText(t);
        t = older;
    }
}

void CObj::SetText(const char* text, uint16_t hueValue, int font, CGump* parent)
{
    ClearTexts();
    AddText(text, hueValue, font, parent, 0);
}

void CObj::DeleteAllTexts()
{
    if (!texts) return;
    // The former value is put back at the end, so a nested call does not clear the mark while an
    // outer one is still deleting.
    bool was = deletingTexts;
    deletingTexts = true;
    while (texts) DeleteText(texts);
    deletingTexts = was;
}

void CObj::ForgetText(void* bark)
{
    for (ObjText* t = texts; t; t = t->older) {
        if (t->bark != bark) continue;
        t->bark = nullptr;  // the bark is gone already: only the chain entry goes
        DeleteText(t);
        return;
    }
}

void CObj::SetStatusFlags(uint8_t flags)
{
    if (!IsDynamic()) return;
    CDynamicObj* self = static_cast<CDynamicObj*>(this);
    if (IsMobile()) {
        CMobile* m = static_cast<CMobile*>(this);
        // Compares with the old flags, so statusFlags may be stored only at the end. The gumps
        // close on the change to hidden, not on each repeat of the flag.
        bool turnsHidden = (flags & StatusFlag::Hidden) && !(self->statusFlags & StatusFlag::Hidden);
        if (!IsPlayer() && turnsHidden && worldHooks().deleteGumpsBoundTo) worldHooks().deleteGumpsBoundTo(*this);
        m->warMode = m->IsGhost() ? 0 : ((flags & StatusFlag::WarMode) ? 1 : 0);
    }
    self->statusFlags = flags;
}

// ---- CPreviewObj

CPreviewObj::CPreviewObj(int graphicValue, int x, int y, int z, uint16_t hueValue)
{
    InitStatic(graphicValue);
    // Replaces the tile's hue that InitStatic has just set; the given hue is taken as it is.
    hue = hueValue;
    CObjectManager::previewList.pushFront(this);
    AddToWorld(x, y, z);
}

CPreviewObj::~CPreviewObj()
{
    AnnounceGone();
    if (!detached) CObj::RemoveFromWorld();
    CObjectManager::previewList.unlink(this);
}

// Previews do not come from the pool, so releasing one deletes it and the caller's pointer is dead
// afterwards.
void CPreviewObj::Release() { delete this; }

// ---- CDynamicObj

CDynamicObj::CDynamicObj() = default;

CDynamicObj::CDynamicObj(uint32_t serialValue, int graphicValue, int increment, bool listed)
{
    InitDynamic(serialValue, graphicValue, increment);
    // InitDynamic links every object it sets up, so an unlisted one is taken out again at once.
    if (!listed) CObjectManager::dynamicList.unlink(this);
}

CDynamicObj::~CDynamicObj()
{
    AnnounceGone();
    TearDownDynamic();
}

void CDynamicObj::InitDynamic(uint32_t serialValue, int graphicValue, int increment)
{
    // The tile's default amount and hue are not a dynamic object's: the server gives both. Making
    // one (the player object at start-up) reads no tile data.
    ResetStatic(graphicValue);
    graphicIncrement = static_cast<int8_t>(increment);
    serial = serialValue;
    container = nullptr;
    dynLinks = ListLinks<CDynamicObj>{};
    watchers[0] = watchers[1] = nullptr;
    stackGump = nullptr;
    multi = nullptr;
    statusFlags = 0;
    layer = 0;
    personalLight = 0;
    name.clear();
    price = 0;
    CObjectManager::dynamicList.pushFront(this);
}

void CDynamicObj::TearDownDynamic()
{
    name.clear();
    name.shrink_to_fit();
    if (multi) {
        MultiData* m = multi;
        // The item lets go of its multi before deleting it, so code reached while the pieces are
        // released does not find a half-deleted multi through the item.
        multi = nullptr;
        delete m;  // releases the pieces unless the multi keeps them
    }
    if (!detached) RemoveFromWorld();
    if (inList) RemoveFromDrawList();
    CObjectManager::dynamicList.unlink(this);
    DeleteAllTexts();
}

void CDynamicObj::Release()
{
    // The gone announcement comes while name, container and multi are still in place; the teardown
    // clears them.
    AnnounceGone();
    TearDownDynamic();
    UnlinkFromMultiList();
    g_dynamicPool.giveBack(this);
}

bool CDynamicObj::IsEquippedOnContainerMobile() const
{
    if (!container || !container->IsMobile()) return false;
    const CMobile* m = static_cast<const CMobile*>(container);
    // A mobile can also hold an item in its contents chain, so the container pointer alone does
    // not prove that the item is worn.
    for (const CDynamicObj* item : m->layers)
        if (item == this) return true;
    return false;
}

bool CDynamicObj::IsMovable() const
{
    if (statusFlags & StatusFlag::Movable) return true;
    // Without the Movable flag the tile's weight decides: 90 can still be moved, 91 cannot.
    return itemTile(DisplayedGraphic()).weight <= 90;
}

void CDynamicObj::GetScreenPos(int32_t& x, int32_t& y) const
{
    x = (left + right) / 2;
    y = (top + bottom) / 2;
}

void CDynamicObj::RemoveFromWorld()
{
    CContainerObj* holder = container;
    // Taken now, because the unlinking below sets detached and container is cleared after it.
    bool inWorld = !holder && !detached;
    if (holder && holder->IsMobile()) holder->Invalidate();
    if (inWorld && inList) RemoveFromDrawList();
    LeaveSideLists();
    CObj* vendor = nullptr;
    if (holder) {
        if (holder->IsCorpse()) holder->Invalidate();
        if (IsEquippedOnContainerMobile()) {
            CMobile* m = static_cast<CMobile*>(holder);
            for (CDynamicObj*& slot : m->layers)
                if (slot == this) slot = nullptr;
            // The flags follow what the slots hold now.
            m->handsFull = (m->layers[1] || m->layers[2]) ? 1 : 0;
            m->mounted = m->layers[kMountLayer] ? 1 : 0;
            if (worldHooks().redrawPaperdolls) worldHooks().redrawPaperdolls(*m);
        }
        // The vendor is noted while the holder is still known; its shop list is told once the item
        // is out.
        if (!holder->IsMobile() && holder->graphic == 11000) vendor = holder->container;
    }
    if (inWorld && !IsMobile()) DrawManager::RoofMayHaveChanged();
    if (inWorld && personalLight != 0) {
        if (worldHooks().refreshRadar) worldHooks().refreshRadar();
        DrawManager::InvalidateAll();
    }
    UnlinkFromWorldOrContainer();
    // Must follow the unlinking, which needs container to choose between the contents chain and
    // the world list.
    container = nullptr;
    // The windows that show the item draw again where it was (its container's window, its vendor's
    // list); not once the shutdown has begun, when every window goes with what it shows and the art
    // is no longer read.
    const bool windowsRedraw = !shutdownSequenceStarted;
    if (holder && !holder->IsMobile() && windowsRedraw && worldHooks().contentLeft) worldHooks().contentLeft(*holder, *this);
    if (vendor && windowsRedraw && worldHooks().shopEntryChanged) worldHooks().shopEntryChanged(*vendor, serial);
    CGump* first = watchers[0];
    // Cleared before the hook runs, so closing the window cannot come back to it through this
    // item.
    watchers[0] = nullptr;
    if (first) {
        if (worldHooks().closeFirstWatcher) worldHooks().closeFirstWatcher(first);
        else if (worldHooks().deleteGump) worldHooks().deleteGump(first);
    }
    deleteGump(watchers[1]);
    deleteGump(stackGump);
}

// ---- pools

CObj* NewStaticObj(int graphicValue)
{
    CObj* obj = g_staticPool.take();
    // The season may swap the graphic, and the mask keeps it below 0x4000, out of the multi range.
    // NewMultiPieceObj does neither: a multi's piece keeps the graphic of its record.
    if (obj) obj->InitStatic(SeasonItemGraphic(graphicValue) & 0x3FFF);
    return obj;
}

CObj* NewMultiPieceObj(int graphicValue)
{
    CObj* obj = g_staticPool.take();
    if (obj) obj->InitStatic(graphicValue);
    return obj;
}

CDynamicObj* NewDynamicObj(uint32_t serialValue, int graphicValue, int increment)
{
    CDynamicObj* obj = g_dynamicPool.take();
    // A recycled object still carries its last use, so InitDynamic resets it before linking it
    // into the dynamic list. When the pool gives nothing, the caller gets null.
    if (obj) obj->InitDynamic(serialValue, graphicValue, increment);
    return obj;
}

ObjPoolCounts staticPoolCounts()
{
    return {g_staticPool.inUse(), g_staticPool.everAllocated(), g_staticPool.freeCount()};
}
void restartObjectPools()
{
    g_staticPool.restart();
    g_dynamicPool.restart();
}

ObjPoolCounts dynamicPoolCounts()
{
    return {g_dynamicPool.inUse(), g_dynamicPool.everAllocated(), g_dynamicPool.freeCount()};
}
