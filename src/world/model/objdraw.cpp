// Drawing of statics and items (CObj and its item descendants) and of placement preview objects:
// their hidden test (the roof, the underground clip, foliage in front of the player) and their
// draw with the hue and blend the object asks for, through the circle of transparency when it
// covers them. The mobile's hidden test is here too; the drawing of mobiles, corpses and their
// animation frames is the mobile animation's.
#include "world/model/objects.h"

#include "config/config.h"
#include "gfx/hue.h"
#include "gfx/skip_draw_handler.h"
#include "world/model/drawmanager.h"
#include "world/model/landtile.h"
#include "world/model/mapmanager.h"
#include "world/model/mobdraw.h"
#include "world/model/objectmanager.h"
#include "world/model/tiledata.h"
#include "world/model/transcircle.h"
#include "world/model/world_hooks.h"

namespace {

constexpr uint16_t kHighlightHueIndex = 53;

struct FoliageRange {
    int first;
    int last;
};
constexpr FoliageRange kFoliageRanges[] = {{3397, 3404}, {3405, 3411}, {3420, 3426}, {3427, 3433}, {3443, 3449},
                                           {3450, 3455}, {3463, 3467}, {3468, 3472}, {4798, 4807}};

int foliageRangeOf(int graphic)
{
    for (size_t i = 0; i < std::size(kFoliageRanges); ++i)
        if (graphic >= kFoliageRanges[i].first && graphic <= kFoliageRanges[i].last) return static_cast<int>(i);
    return -1;
}

bool inFrontOfPlayer(const CDrawItem& o, const CPlayerMobile& p)
{
    return RectsIntersect(o.bounds(), p.bounds()) && p.locX + p.locY < o.locX + o.locY;
}

// Whether a foliage object hides the player: a plain foliage object when it stands in front of the
// player; a tree made of several graphics in a row when any of its parts does.
bool foliageHidesPlayer(const CObj& o)
{
    const CPlayerMobile* p = CObjectManager::player;
    if (!p) return false;
    int range = foliageRangeOf(o.graphic);
    if (range < 0) return inFrontOfPlayer(o, *p);
    for (const CObj* f = CObjectManager::foliageList.head; f; f = f->foliageLinks.next) {
        if (!f->inList || foliageRangeOf(f->graphic) != range) continue;
        if (!inFrontOfPlayer(*f, *p) || f->locX + f->locY != o.locX + o.locY) continue;
        int distance = MapManager::Distance(MapManager::Point16{o.locX, o.locY}, MapManager::Point16{f->locX, f->locY});
        int apart = f->graphic - o.graphic;
        if (distance == (apart < 0 ? -apart : apart)) return true;
    }
    return false;
}

// Hidden under the underground clip: land before the object in its cell reaches the clip height.
bool landAboveClipBefore(const CDrawItem& o)
{
    for (const CDrawItem* p = o.prevDraw; p; p = p->prevDraw)
        if (p->IsLand() && p->locZ >= DrawManager::clipHeight) return true;
    return false;
}

// The span callback of a draw by blend mode m (the tile flags' partial hue, foliage and translucent
// bits, plus 2 for a hue).
SpanCallback callbackFor(uint32_t m)
{
    switch (m) {
    case 0x2:
    case 0x20002: return HueSpan;
    case 0x8:
    case 0x40008: return TranslucentSpan;
    case 0xA: return HueTranslucentSpan;
    case 0x20008:
    case 0x60008: return FaintSpan;
    case 0x40002:
    case 0x60002: return PartialHueSpan;
    case 0x4000A: return PartialHueTranslucentSpan;
    default: return CopyWords;  // 0, 0x20000, 0x40000, 0x60000, 0x2000A, 0x6000A
    }
}

}  // namespace

bool CObj::IsHidden() const
{
    if (!inList || !CObjectManager::player) return true;
    uint32_t flags = GetTileFlags();
    if (DrawManager::undergroundClip && (locZ >= DrawManager::clipHeight || landAboveClipBefore(*this))) return true;
    if (((flags & TileFlag::Roof) && DrawManager::RoofFound()) || locZ >= DrawManager::roofZ) return true;
    if (flags & TileFlag::NeverDrawn) return true;
    if (!(flags & TileFlag::Foliage)) return false;
    if (!DrawManager::foliageRecompute) return foliageCache != 0;
    foliageCache = 0;
    foliageCache = foliageHidesPlayer(*this) ? 1 : 0;
    return foliageCache != 0;
}

void CObj::DrawClip(const Rect& r)
{
    if (graphic == 1 || (graphic >= 8600 && graphic <= 8610)) return;
    const bool grey =
        (IsDynamic() && (static_cast<const CDynamicObj*>(this)->statusFlags & StatusFlag::Hidden)) || PlayerIsGhost();
    int art = ShownArt();
    const bool pile = IsPile();
    const uint32_t flags = GetTileFlags();
    if (flags & TileFlag::NeverDrawn) return;
    const int x = left - DrawManager::scrollX, y = top - DrawManager::scrollY;
    const ArtItem* item = art >= 0 ? SkipDrawHandler::GetArt(art) : nullptr;
    if (!item || item->isLand()) {
        if (grey) DrawLandArtGrey(0, x, y, r);
        else DrawLandArt(0, x, y, r);
        return;
    }
    if (hue > 60000) return;

    // The hue number's entry: bits 14 and 15 are not part of it, and only 1-3000 name one; any other
    // value draws without hue.
    const CObj* highlighted = worldHooks().mouseOverObject ? worldHooks().mouseOverObject() : nullptr;
    const bool onObj = highlighted == this;
    const uint16_t shownHue = grey ? kGreyHue : hue;
    const int hueIndex = HueManager::HueIndex(shownHue);
    const bool hued = hueIndex >= 0 || onObj;
    uint32_t m = grey ? 0 : (flags & (TileFlag::PartialHue | TileFlag::Foliage | TileFlag::Translucent));
    if (hued) m += 2;
    SpanCallback span = callbackFor(m);
    if (!hued && config().CensorBlood && IsBloodArt()) span = CensorBloodSpan;
    if (hued) SetSpanHue(onObj ? kHighlightHueIndex : hueIndex);

    const TransCircle& circle = TransCircle::instance();
    const bool throughCircle = config().UseCircleTrans && span != FaintSpan && circle.Covers(*this);
    const Rect b{x, y, right - DrawManager::scrollX, bottom - DrawManager::scrollY};
    const bool inside = b.left >= r.left && b.top >= r.top && b.right <= r.right && b.bottom <= r.bottom;
    auto draw = [&](int at, int yAt, bool mayBeUnclipped) {
        if (throughCircle) circle.Draw(span, item, r, at, yAt);
        else if (mayBeUnclipped && inside) SkipDrawHandler::Draw(span, item, at, yAt);
        else SkipDrawHandler::DrawClipped(span, item, r, at, yAt);
    };
    draw(x, y, true);
    if (pile) draw(x + 5, y + 5, false);
}

void CPreviewObj::DrawClip(const Rect& r)
{
    ItemTileData& shown = itemTileForWrite(DisplayedGraphic());
    const uint32_t saved = shown.flags;
    shown.flags |= TileFlag::Translucent;
    CObj::DrawClip(r);
    shown.flags = saved;
}

// Every mobile but the player: under the roof height, clear of the underground clip, and not
// covered by a floor or roof in its cell and the four cells in front of it.
bool CMobile::IsHidden() const
{
    if (!inList || locZ >= DrawManager::roofZ) return true;
    if (DrawManager::undergroundClip) {
        for (const CDrawItem* p = prevDraw; p; p = p->prevDraw)
            if (p->IsLand() && p->locZ > DrawManager::clipHeight) return true;
    }
    const int coverZ = locZ + 20;
    auto covered = [&](int cx, int cy) {
        for (const CDrawItem* p = DrawMapThingie::table[cy & 63][cx & 63]; p; p = p->nextDraw) {
            if (p->IsMobile() || p->IsLand() || p->IsBigMobComponent() || p->locZ < coverZ) continue;
            if (!(p->GetTileFlags() & (TileFlag::Roof | TileFlag::Surface))) continue;
            if (!p->IsHidden()) return true;
        }
        return false;
    };
    static const int kCells[5][2] = {{0, 0}, {1, 1}, {1, 0}, {0, 1}, {2, 2}};
    for (const auto& c : kCells)
        if (!covered(locX + c[0], locY + c[1])) return false;
    return true;
}

bool CPlayerMobile::IsHidden() const { return !inList; }
