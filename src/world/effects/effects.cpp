/*
 * Makes, moves, animates, draws and ends the world's effect pictures. A request is turned into an
 * effect gump by one of the Make functions, which sets its position and frames, gives it a draw
 * item of its own or hangs it on a mobile, and puts it on the gump list; requests through the two
 * general Create calls may be taken by a sequence instead. UpdateAll then drives each effect until
 * it arrives or its time runs out, when it deletes itself. The destructor undoes the links to draw
 * item, mobile and sequence, and Install connects the drawing, animation and scrolling code to all
 * this.
 */
#include "world/effects/effects.h"

#include "appstate/app.h"
#include "base/report.h"
#include "gfx/gump_art.h"
#include "gfx/hue.h"
#include "gfx/skip_draw_handler.h"
#include "gfx/spans.h"
#include "gump/core/gump_bounds.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "world/effects/effect_blit.h"
#include "world/effects/sequence.h"
#include "world/model/animdata.h"
#include "world/model/drawmanager.h"
#include "world/model/geometry.h"
#include "world/model/mobdraw.h"
#include "world/model/mobileanim.h"
#include "world/model/objects.h"
#include "world/model/tiledata.h"
#include "world/model/world_hooks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Effect graphics are item graphics: past the animation-data and tile-data tables there is nothing
// to animate or measure, so such a request shows nothing.
bool graphicInTables(int graphic)
{
    // Both limits are needed because startFrames indexes the animation records and the item tiles
    // with the graphic and makes no check of its own.
    if (graphic >= 0 && graphic < kAnimDataRecords && graphic < kItemTileCount) return true;
    ZQReport::warning("effect: graphic %d is past the art tables; ignored.\n", graphic);
    return false;
}

void mapPositionOf(const CObj& o, int& x, int& y, int& z)
{
    x = o.locX;
    y = o.locY;
    z = o.locZ;
}

// Every effect gump of the top-level list, collected first so that the visit may delete effects.
std::vector<CEffectGump*> allEffects()
{
    std::vector<CEffectGump*> out;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsEffectGump()) out.push_back(static_cast<CEffectGump*>(g));
    return out;
}

// Walks the links rather than the nodes, so the first effect and a later one are removed the same
// way. The mobile is not filed again here; a caller that wants it redrawn without the effect must
// do that.
void unlinkAttached(CEffectGump& e)
{
    CMobile* m = e.attachedTo;
    if (!m) return;
    CGump** link = &m->attachedEffects;
    while (*link && *link != &e) link = &static_cast<CEffectGump*>(*link)->nextAttached;
    if (*link == &e) *link = e.nextAttached;
    e.nextAttached = nullptr;
    e.attachedTo = nullptr;
}

// A new effect goes on top of the gump list. A bounded number fly at once: the one made longest ago
// (the lowest in the list, as effects are added on top and never raised) ends for it, unless it is
// ending already and made this one on its way out; then the next oldest ends.
void addEffect(CEffectGump* e)
{
    // Room is made before the new effect joins the list, so it cannot be the one chosen to end.
    MakeRoomForGump([](const CGump& g) { return g.IsEffectGump(); }, EffectManager::kMostEffects, "effects", {},
                    [](const CGump& g) { return static_cast<const CEffectGump&>(g).Ending(); });
    CGumpManager::AddGump(e);
}

void refile(CDrawItem& item)
{
    // An item that is off the list stays off; refiling never makes a hidden item appear.
    if (!item.inList) return;
    item.RemoveFromDrawList();
    item.AddToDrawList();
}

}  // namespace

// ---- view points --------------------------------------------------------------------------------

void ViewPointOf(int x, int y, int z, bool lightning, int& outX, int& outY)
{
    // A step in x moves 22 pixels right and 22 down, a step in y 22 left and 22 down, and each z
    // unit lifts by 4. With no scroll, (100, 90, 5) gives 6154 * 22 = 135388 across and 4180 - 20
    // + 43 = 4203 down; lightning leaves out the 43.
    outX = (x - y + 6144) * 22 - DrawManager::scrollX;
    outY = (x + y) * 22 - z * 4 - DrawManager::scrollY + (lightning ? 0 : 43);
}

void ViewPointOf(const CObj& o, int& outX, int& outY)
{
    // An object's bounds are in world pixels, so the scroll is taken off. The result is the middle
    // of the bounds, not the ground point the other overload gives, and it is only as current as
    // those bounds.
    outX = (o.left + o.right) / 2 - DrawManager::scrollX;
    outY = (o.top + o.bottom) / 2 - DrawManager::scrollY;
}

// ---- the draw item ------------------------------------------------------------------------------

CEffectDrawItem::CEffectDrawItem(CEffectGump* owner) : effect(owner) {}

// Clears the effect's pointer when the item is deleted from outside, which makes the effect end at
// its next Update. When the effect itself does the deleting, it has already cleared the item's
// owner, so nothing is written back.
CEffectDrawItem::~CEffectDrawItem()
{
    if (inList) RemoveFromDrawList();
    if (effect && effect->drawItem == this) effect->drawItem = nullptr;
}

namespace {
// A world position held in the draw list's 16-bit cell: the server's coordinates are 16-bit
// unsigned, so a flight may pass outside what the cell holds; it is held at the edge.
int16_t cellOf(double v)
{
    // Converting a double outside the range of int16_t is undefined, so both ends are caught
    // before the cast: 40000.0 is held at 32767.
    if (!(v > -32768.0)) return -32768;  // NaN too
    if (v > 32767.0) return 32767;
    return static_cast<int16_t>(v);
}
}  // namespace

void CEffectDrawItem::MoveTo(double x, double y, double z)
{
    // The item must leave the list while its loc fields still name the old cell, and return once
    // they name the new one. An unlisted item just takes the position. The doubles keep the
    // fractions, so steps smaller than a tile add up over several updates.
    const bool listed = inList != 0;
    if (listed) RemoveFromDrawList();
    worldX = x;
    worldY = y;
    worldZ = z;
    locX = cellOf(x);
    locY = cellOf(y);
    locZ = cellOf(z);
    if (listed) AddToDrawList();
}

void CEffectDrawItem::CalcBounds()
{
    // An item whose effect is gone gets empty bounds.
    if (!effect) {
        left = top = right = bottom = 0;
        return;
    }
    int w = 0, h = 0;
    effect->FrameSize(w, h);
    const int px = effect->x, py = effect->y;
    // The effect's point is the middle of the picture's bottom edge: a 44 x 60 frame at (100, 200)
    // covers 78 to 122 across and 140 to 200 down.
    Rect r{px - w / 2, py - h, px - w / 2 + w, py};
    if (effect->angle != 0) {
        int bw = 0, bh = 0;
        RotatedSize(w, h, effect->angle, bw, bh);
        // A turned picture revolves about its middle, half its height above the point, so the
        // wider turned bounds are laid around that.
        const int cx = px, cy = py - h / 2;
        r = Rect{cx - bw / 2, cy - bh / 2, cx - bw / 2 + bw, cy - bh / 2 + bh};
    }
    // Effect positions are view coordinates while draw item bounds are world pixels, so the scroll
    // is added back.
    left = r.left + DrawManager::scrollX;
    top = r.top + DrawManager::scrollY;
    right = r.right + DrawManager::scrollX;
    bottom = r.bottom + DrawManager::scrollY;
}

void CEffectDrawItem::DrawClip(const Rect& clip)
{
    if (!effect) return;
    int w = 0, h = 0;
    effect->FrameSize(w, h);
    const int px = effect->x, py = effect->y;
    // The rectangle passed is the unturned one even when there is an angle; DrawFrame finds the
    // turning centre from its corner and the art's size.
    CEffectGump::DrawFrame(effect->currentGraphic, effect->gumpArt, effect->angle,
                           Rect{px - w / 2, py - h, px - w / 2 + w, py}, clip, effect->hue, effect->renderMode);
}

// ---- drawing ------------------------------------------------------------------------------------

void CEffectGump::DrawFrame(int graphic, bool gumpArt, uint8_t angle, const Rect& rect, const Rect& clip,
                            uint32_t hue, uint32_t renderMode)
{
    if (!SkipDrawHandler::target()) return;
    const int blendMode = static_cast<int>(renderMode & 15);
    // A negative index means no hue, and the art keeps its own colours.
    const int hueIndex = HueManager::HueIndex(static_cast<int>(hue & 0xFFFF));
    // Gump art is drawn with neither hue nor angle; only the blend mode applies.
    if (gumpArt) {
        const GumpArtItem* item = GumpArt::Get(graphic);
        if (!item) return;
        SpanCallback span = blendMode ? BlendSpan : CopySpan;
        // Spans receive no mode argument, so the blend mode has to be set before the first one
        // runs. The same holds for the hue set further down.
        SkipDrawHandler::SetBlendMode(renderMode);
        const int x0 = std::max(rect.left, clip.left), x1 = std::min(rect.left + item->width(), clip.right);
        const int y0 = std::max(rect.top, clip.top), y1 = std::min(rect.top + item->height(), clip.bottom);
        if (x0 >= x1 || y0 >= y1) return;
        std::vector<uint16_t> row(static_cast<size_t>(item->width()));
        for (int y = y0; y < y1; ++y) {
            // The row is unpacked from the art's first column as far as the right clip edge; the
            // pointer then skips the columns cut off on the left.
            item->expandRow(y - rect.top, row.data(), x1 - rect.left);
            const uint16_t* s = row.data() + (x0 - rect.left);
            uint16_t* t = SkipDrawHandler::targetPixel(x0, y);
            // Transparent pixels stay; a blend mode mixes only the art's own pixels.
            for (int i = 0; i < x1 - x0; ++i)
                if (s[i]) span(t + i, s + i, 1);
        }
        return;
    }
    const ArtItem* item = SkipDrawHandler::GetArt(kFirstStaticArt + graphic);
    if (!item || item->isLand()) return;
    // Turned art goes through its own blitter, which takes hue colours and blend mode as arguments
    // and needs none of the span state.
    if (angle != 0) {
        const int cx = rect.left + item->width() / 2, cy = rect.top + item->height() / 2;
        DrawRotatedArt(item, angle, cx, cy, clip, hueIndex >= 0 ? HueManager::HueColors(hue & 0xFFFF) : nullptr,
                       blendMode);
        return;
    }
    SpanCallback span;
    if (hueIndex >= 0) {
        SetSpanHue(hueIndex);
        span = blendMode ? HueByGreenBlendSpan : HueByGreenSpan;
    } else {
        span = blendMode ? BlendSpan : CopySpan;
    }
    SkipDrawHandler::SetBlendMode(renderMode);
    SkipDrawHandler::DrawClipped(span, item, clip, rect.left, rect.top);
}

void DrawEffectFrame(int graphic, uint8_t angle, const Rect& rect, const Rect& clip, uint32_t hue, uint32_t renderMode)
{
    // The rectangle arrives in world pixels and is moved into the view here; the clip is already
    // in view coordinates and passes unchanged.
    const Rect view{rect.left - DrawManager::scrollX, rect.top - DrawManager::scrollY,
                    rect.right - DrawManager::scrollX, rect.bottom - DrawManager::scrollY};
    CEffectGump::DrawFrame(graphic, false, angle, view, clip, hue, renderMode);
}

// ---- the effect gump ----------------------------------------------------------------------------

CEffectGump::CEffectGump() { debugName = "missile gump"; }

// Ends the effect from whichever side the delete comes. The ending mark is set first, so that an
// effect added while this one is being torn down does not pick it as the one to make room.
CEffectGump::~CEffectGump()
{
    m_ending = true;
    if (drawItem) {
        // The item's owner is cleared before the delete, so its destructor does not reach back
        // into this effect.
        drawItem->effect = nullptr;
        delete drawItem;
        drawItem = nullptr;
    }
    // The mobile is kept in a local because unlinkAttached clears attachedTo. It is filed again
    // after the unlinking, so it no longer counts the effect's picture.
    if (CMobile* m = attachedTo) {
        unlinkAttached(*this);
        refile(*m);
    }
    if (sequence) {
        // The member is cleared before the call, so the sequence code finds no link left on this
        // dying effect. The flag tells it whether the effect ran its course or was removed from
        // outside.
        CSequence* s = sequence;
        sequence = nullptr;
        CSequence::EffectEnded(s, m_endedByItself);
    }
}

void CEffectGump::FrameSize(int& w, int& h) const
{
    // Missing art leaves both sizes at 0, so callers get an empty rectangle instead of an error.
    w = h = 0;
    if (gumpArt) {
        if (const GumpArtItem* item = GumpArt::Get(currentGraphic)) {
            w = item->width();
            h = item->height();
        }
        return;
    }
    if (const ArtItem* item = SkipDrawHandler::GetArt(kFirstStaticArt + currentGraphic); item && !item->isLand()) {
        w = item->width();
        h = item->height();
    }
}

// Moves the current point and the target point by the same amount, so the distance left and the
// step per update stay valid and no new aim is needed.
void CEffectGump::Scroll(int dx, int dy)
{
    pointX += dx;
    pointY += dy;
    targetPointX += dx;
    targetPointY += dy;
    x = static_cast<int>(pointX);
    y = static_cast<int>(pointY);
}

// Does not delete the effect. Without its target a homing effect ends at its next Update, and so
// does an attached one, which has no draw item to fall back on.
void CEffectGump::ForgetObject(const CObj& o)
{
    if (targetObject == &o) targetObject = nullptr;
    if (attachedTo == &o) unlinkAttached(*this);  // the mobile is going: no redraw of it
}

// The first graphic and the frame range: from the animation data when the graphic has frames there,
// else the graphic and, with lastFromQuality, the following (quality - 1) graphics.
void CEffectGump::startFrames(int graphic, bool lastFromQuality)
{
    animGraphic = graphic;
    firstGraphic = lastGraphic = currentGraphic = graphic;
    const AnimDataRecord& a = animDataRecord(graphic);
    if (a.frameCount > 0) {
        animated = true;
        frameIndex = 0;
        // The record's frames are offsets from the base graphic: graphic 100 with a first offset
        // of 2 shows 102. An offset that leads outside the item tiles shows the base graphic
        // instead.
        const int shown = graphic + a.frames[0];
        currentGraphic = shown >= 0 && shown < kItemTileCount ? shown : graphic;
        // Replaces any delay already set, so for fixed effects startFixed has to run before
        // startFrames. An interval of 0 counts as 1.
        frameDelay = std::max<int>(1, a.interval);
        return;
    }
    if (lastFromQuality) {
        const int quality = itemTile(graphic).quality;
        // A quality of 0 names no following frames: the effect shows its one graphic.
        if (quality > 1) lastGraphic = std::min(graphic + quality - 1, kItemTileCount - 1);
    }
}

// One frame step; true when the shown graphic changed.
bool CEffectGump::stepFrame()
{
    // A delay of 3 lets the picture change on every third call.
    if (++frameCounter < frameDelay) return false;
    frameCounter = 0;
    const int before = currentGraphic;
    if (animated) {
        const AnimDataRecord& a = animDataRecord(animGraphic);
        // The lower limit keeps the remainder below from dividing by zero, and the upper one keeps
        // the index under 64.
        const int count = std::clamp<int>(a.frameCount, 1, 64);
        frameIndex = (frameIndex + 1) % count;
        const int shown = animGraphic + a.frames[frameIndex];
        currentGraphic = shown >= 0 && shown < kItemTileCount ? shown : animGraphic;
        frameDelay = std::max<int>(1, a.interval);
    } else if (gumpArt) {
        // Gump art picks any picture of its range at random; drawing the same one twice counts as
        // no change, so no redraw follows.
        currentGraphic = firstGraphic + CApp::Random(lastGraphic - firstGraphic + 1);
    } else if (firstGraphic < lastGraphic) {
        // With ping-pong the turn goes straight to the neighbour, so an end picture is not shown
        // twice: a range of 5 to 7 runs 5, 6, 7, 6, 5, 6. Without it the run wraps to the other
        // end.
        if (runningBackward) {
            if (--currentGraphic < firstGraphic) {
                if (pingPong) {
                    runningBackward = false;
                    currentGraphic = firstGraphic + 1;
                } else {
                    currentGraphic = lastGraphic;
                }
            }
        } else if (++currentGraphic > lastGraphic) {
            if (pingPong) {
                runningBackward = true;
                currentGraphic = lastGraphic - 1;
            } else {
                currentGraphic = firstGraphic;
            }
        }
    }
    return currentGraphic != before;
}

// Unit vector toward the point times the homing speed; a point at the effect's own place gives no
// step (the effect arrives at its next update).
void CEffectGump::aimAt(int tx, int ty)
{
    targetPointX = tx;
    targetPointY = ty;
    const double vx = tx - pointX, vy = ty - pointY;
    const double d = std::sqrt(vx * vx + vy * vy);
    if (d < 1.0) {
        stepX = stepY = 0;
        if (drawItem) drawItem->stepX = drawItem->stepY = drawItem->stepZ = 0;
        return;
    }
    // An offset of (30, 40) is 50 pixels long, so at homing speed 20 the step is (12, 16).
    stepX = vx / d * homingSpeed;
    stepY = vy / d * homingSpeed;
    if (drawItem) {
        // The world position covers the same share of its own distance, 20 / 50 = 0.4 in that
        // example, so the draw item keeps pace with the picture. It reads targetX, targetY and
        // targetZ, which must be set before the call.
        const double scale = homingSpeed / d;
        drawItem->stepX = (targetX - drawItem->worldX) * scale;
        drawItem->stepY = (targetY - drawItem->worldY) * scale;
        drawItem->stepZ = (targetZ - drawItem->worldZ) * scale;
    }
    // Half a turn is taken off the direction of flight, and the cast wraps the result into a byte.
    if (orientToMotion) angle = static_cast<uint8_t>(AngleFromRadians(std::atan2(stepY, stepX)) - 128);
}

// Deletes the effect, so a caller must return at once and touch no member afterwards. The ending
// mark comes before the explosion is made, since adding that effect may need room and must not end
// this one while it is still running.
void CEffectGump::arrive(bool atObject)
{
    m_ending = true;
    if (explode) {
        EffectRequest r;
        r.graphic = atObject ? kObjectExplosionGraphic : kLocationExplosionGraphic;
        r.sourceX = targetX;
        r.sourceY = targetY;
        r.sourceZ = atObject ? targetZ + 1 : targetZ;
        // Speed 10 gives the explosion a frame delay of 11 - 10 = 1, unless its animation record
        // sets another.
        r.speed = 10;
        r.duration = atObject ? 9 : 13;
        r.hue = hue;
        r.renderMode = renderMode;
        MakeFixedAt(r);
    }
    m_endedByItself = true;
    delete this;
}

void CEffectGump::redraw()
{
    // An effect with its own draw item refiles that; an attached one is drawn by its mobile, so
    // the mobile is refiled.
    if (drawItem) refile(*drawItem);
    else if (attachedTo) refile(*attachedTo);
}

// Runs one tick: check what the effect depends on, move, step the frame, then pass the result to
// the draw item. Each branch that ends the effect deletes it and returns immediately. The flag set
// before each delete lets the destructor report a natural end to the sequence.
void CEffectGump::Update()
{
    // 1. Nothing left to show: the draw item was purged, or the mobile it sat on is gone.
    if (!drawItem && !attachedTo) {
        m_endedByItself = true;
        delete this;
        return;
    }
    if (homing) {
        // 2. Toward an object: follow it when it moved; arrive within 24 pixels.
        if (!targetObject) {
            m_endedByItself = true;
            delete this;
            return;
        }
        int ox = 0, oy = 0, oz = 0;
        mapPositionOf(*targetObject, ox, oy, oz);
        // The aim is worked out again only when the target's map position changes; until then the
        // old step is kept.
        if (ox != targetX || oy != targetY || oz != targetZ) {
            targetX = static_cast<int16_t>(ox);
            targetY = static_cast<int16_t>(oy);
            targetZ = static_cast<int16_t>(oz);
            int tx = 0, ty = 0;
            ViewPointOf(*targetObject, tx, ty);
            aimAt(tx, ty);
        }
        // A fast effect whose next step would reach or pass the target point arrives too: it would
        // otherwise fly past and on, never to come back within the 24 pixels.
        const bool near =
            std::abs(targetPointX - x) <= kHomingArrivalPixels && std::abs(targetPointY - y) <= kHomingArrivalPixels;
        if (near || std::hypot(targetPointX - pointX, targetPointY - pointY) <= homingSpeed) {
            arrive(true);
            return;
        }
        pointX += stepX;
        pointY += stepY;
    } else if (!fixed) {
        // 3. Toward a location: a counted flight.
        pointX += stepX;
        pointY += stepY;
        if (--remaining <= 0) {
            arrive(false);
            return;
        }
    }
    x = static_cast<int>(pointX);
    y = static_cast<int>(pointY);
    // 4. The frame.
    const bool changed = stepFrame();
    if (fixed) {
        // 5. A fixed effect lives its updates.
        if (--remaining <= 0) {
            m_endedByItself = true;
            delete this;
            return;
        }
        if (changed) redraw();
        return;
    }
    // 6. A flying effect's draw item follows.
    if (drawItem)
        drawItem->MoveTo(drawItem->worldX + drawItem->stepX, drawItem->worldY + drawItem->stepY,
                         drawItem->worldZ + drawItem->stepZ);
}

// ---- the constructors ---------------------------------------------------------------------------

CEffectGump* CEffectGump::MakeMoving(const EffectRequest& r)
{
    // Checked before anything is allocated, so a refused request leaves nothing to free.
    if (!graphicInTables(r.graphic)) return nullptr;
    auto* e = new CEffectGump();
    int sx = 0, sy = 0, sz = 0, px = 0, py = 0;
    if (r.source) {
        mapPositionOf(*r.source, sx, sy, sz);
        ViewPointOf(*r.source, px, py);
    } else {
        sx = r.sourceX;
        sy = r.sourceY;
        sz = r.sourceZ;
        ViewPointOf(sx, sy, sz, false, px, py);
    }
    e->pointX = px;
    e->pointY = py;
    e->x = px;
    e->y = py;
    // A request speed of 7 gives 20 pixels an update toward an object; flights to a location work
    // out their own step below.
    e->homingSpeed = (r.speed + 3) * 2;
    e->explode = r.explode;
    e->orientToMotion = !r.fixedDirection;
    e->hue = r.hue;
    e->renderMode = r.renderMode;
    e->frameDelay = 1;
    e->startFrames(r.graphic, !r.fixedDirection);
    e->drawItem = new CEffectDrawItem(e);
    e->drawItem->worldX = sx;
    e->drawItem->worldY = sy;
    e->drawItem->worldZ = sz;
    e->drawItem->locX = static_cast<int16_t>(sx);
    e->drawItem->locY = static_cast<int16_t>(sy);
    e->drawItem->locZ = static_cast<int16_t>(sz);
    if (r.target) {
        e->homing = true;
        e->targetObject = r.target;
        int tx = 0, ty = 0, tz = 0, vx = 0, vy = 0;
        mapPositionOf(*r.target, tx, ty, tz);
        e->targetX = static_cast<int16_t>(tx);
        e->targetY = static_cast<int16_t>(ty);
        e->targetZ = static_cast<int16_t>(tz);
        ViewPointOf(*r.target, vx, vy);
        // Comes after the draw item, the homing speed and the target position are in place,
        // because aimAt reads all of them to set both sets of steps and the angle.
        e->aimAt(vx, vy);
    } else {
        e->targetX = static_cast<int16_t>(r.targetX);
        e->targetY = static_cast<int16_t>(r.targetY);
        e->targetZ = static_cast<int16_t>(r.targetZ);
        int tx = 0, ty = 0;
        ViewPointOf(r.targetX, r.targetY, r.targetZ, false, tx, ty);
        e->targetPointX = tx;
        e->targetPointY = ty;
        const double dx = tx - px, dy = ty - py;
        const int distance = static_cast<int>(std::sqrt(dx * dx + dy * dy));
        // A flight of (300, 400) is 500 pixels long; at speed 5 it covers 20 an update, so it
        // takes 25 steps of (12, 16). The minimum of 1 keeps a flight to its own starting point
        // from dividing by zero.
        const int steps = std::max(1, distance / (r.speed * 2 + 10));
        e->stepX = dx / steps;
        e->stepY = dy / steps;
        // The extra count lets the picture be shown at the target: 25 updates bring it there and
        // the 26th ends the flight.
        e->remaining = steps + 1;
        // The world position is split into the same number of steps, so it reaches the target
        // together with the picture.
        e->drawItem->stepX = static_cast<double>(r.targetX - sx) / steps;
        e->drawItem->stepY = static_cast<double>(r.targetY - sy) / steps;
        e->drawItem->stepZ = static_cast<double>(r.targetZ - sz) / steps;
        if (e->orientToMotion) e->angle = static_cast<uint8_t>(AngleFromRadians(std::atan2(e->stepY, e->stepX)) - 128);
    }
    if (r.fixedDirection) e->angle = 0;
    // Listed only now that position, frame and angle are known, since the item's bounds are worked
    // out from them.
    e->drawItem->AddToDrawList();
    addEffect(e);
    return e;
}

// The common start of the fixed kinds: at view point (px, py) over map position (x, y, z), living
// `duration` updates with a frame delay of 11 - speed (at least 1).
void CEffectGump::startFixed(const EffectRequest& r, int px, int py, int mx, int my, int mz)
{
    pointX = targetPointX = px;
    pointY = targetPointY = py;
    x = px;
    y = py;
    targetX = static_cast<int16_t>(mx);
    targetY = static_cast<int16_t>(my);
    targetZ = static_cast<int16_t>(mz);
    // With this set, Update skips all movement and uses remaining as the effect's lifetime.
    fixed = true;
    remaining = r.duration;
    // Speed 7 shows each picture for 4 updates; speed 10 and above change it on every update.
    frameDelay = std::max(1, 11 - r.speed);
    runningBackward = r.backward;
    pingPong = r.pingPong;
    hue = r.hue;
    renderMode = r.renderMode;
}

CEffectGump* CEffectGump::MakeFixedAt(const EffectRequest& r)
{
    if (!graphicInTables(r.graphic)) return nullptr;
    auto* e = new CEffectGump();
    int px = 0, py = 0;
    ViewPointOf(r.sourceX, r.sourceY, r.sourceZ, false, px, py);
    e->startFixed(r, px, py, r.sourceX, r.sourceY, r.sourceZ);
    e->startFrames(r.graphic, true);
    e->drawItem = new CEffectDrawItem(e);
    // The item is not listed yet, so this just sets its position; the line below files it.
    e->drawItem->MoveTo(r.sourceX, r.sourceY, r.sourceZ);
    e->drawItem->AddToDrawList();
    addEffect(e);
    return e;
}

CEffectGump* CEffectGump::MakeFixedOn(CMobile& m, const EffectRequest& r)
{
    if (!graphicInTables(r.graphic)) return nullptr;
    auto* e = new CEffectGump();
    int px = 0, py = 0;
    // Starts at the middle of the mobile's bounds. This kind gets no draw item: the mobile draws
    // the picture and Update relies on attachedTo instead.
    ViewPointOf(m, px, py);
    e->startFixed(r, px, py, m.locX, m.locY, m.locZ);
    e->startFrames(r.graphic, true);
    // Appended to the mobile's attached effects, which the mobile draws.
    e->attachedTo = &m;
    // Goes to the end of the chain, so the mobile draws its effects in the order they were
    // attached, with later ones over earlier ones.
    CGump** link = &m.attachedEffects;
    while (*link) link = &static_cast<CEffectGump*>(*link)->nextAttached;
    *link = e;
    // Refiled after the effect is linked, so that the mobile is handled with the new picture
    // included.
    refile(m);
    addEffect(e);
    return e;
}

// Its pictures are gump art, so the item table check and startFrames do not apply and the range is
// set by hand. It lives for six updates, and stepFrame picks a random picture at each with a delay
// of 1.
CEffectGump* CEffectGump::MakeLightning(CObj& o, uint32_t hue, uint32_t renderMode)
{
    auto* e = new CEffectGump();
    int ox = 0, oy = 0, oz = 0, px = 0, py = 0;
    mapPositionOf(o, ox, oy, oz);
    ViewPointOf(ox, oy, oz, true, px, py);
    EffectRequest r;
    r.duration = 6;
    r.speed = 10;
    r.hue = hue;
    r.renderMode = renderMode;
    e->startFixed(r, px, py, ox, oy, oz);
    e->gumpArt = true;
    e->firstGraphic = kLightningFirstArt;
    // The last graphic is inclusive, hence the - 1; stepFrame adds the 1 back when it draws a
    // random number.
    e->lastGraphic = kLightningFirstArt + kLightningArtCount - 1;
    e->currentGraphic = kLightningFirstArt + CApp::Random(kLightningArtCount);
    e->drawItem = new CEffectDrawItem(e);
    e->drawItem->MoveTo(ox, oy, oz);
    e->drawItem->AddToDrawList();
    addEffect(e);
    return e;
}

// ---- the manager --------------------------------------------------------------------------------

CEffectGump* EffectManager::Create(int kind, const EffectRequest& r)
{
    // Returns null for an unknown kind, for lightning without a source object, and for an attached
    // effect whose source is missing or not a mobile.
    switch (kind) {
    case 0: return CEffectGump::MakeMoving(r);
    case 1: return r.source ? CEffectGump::MakeLightning(*r.source, r.hue, r.renderMode) : nullptr;
    case 2: return CEffectGump::MakeFixedAt(r);
    case 3:
        return r.source && r.source->IsMobile() ? CEffectGump::MakeFixedOn(*static_cast<CMobile*>(r.source), r)
                                                : nullptr;
    default: return nullptr;
    }
}

namespace {

EffectRequest request(CObj* source, CObj* target, int graphic, int sx, int sy, int sz, int tx, int ty, int tz, int speed,
                      int duration, bool backward, bool pingPong, bool fixedDirection, bool explode)
{
    // Hue and render mode are not parameters and keep the request's defaults; CreateHuedEffect
    // fills them in afterwards.
    EffectRequest r;
    r.graphic = graphic;
    r.source = source;
    r.target = target;
    r.sourceX = sx;
    r.sourceY = sy;
    r.sourceZ = sz;
    r.targetX = tx;
    r.targetY = ty;
    r.targetZ = tz;
    r.speed = speed;
    r.duration = duration;
    r.backward = backward;
    r.pingPong = pingPong;
    r.fixedDirection = fixedDirection;
    r.explode = explode;
    return r;
}

}  // namespace

void EffectManager::CreateHuedEffect(int kind, CObj* source, CObj* target, int graphic, int sx, int sy, int sz, int tx,
                                     int ty, int tz, int speed, int duration, bool backward, bool pingPong,
                                     bool fixedDirection, bool explode, uint32_t hue, uint32_t renderMode)
{
    EffectRequest r = request(source, target, graphic, sx, sy, sz, tx, ty, tz, speed, duration, backward, pingPong,
                              fixedDirection, explode);
    r.hue = hue;
    r.renderMode = renderMode;
    // When the sequence code takes the request, no effect is made now. The last argument tells it
    // whether the request carries a hue and render mode.
    if (CSequence::RecordEffect(kind, r, true)) return;
    Create(kind, r);
}

void EffectManager::CreateGraphicEffect(int kind, CObj* source, CObj* target, int graphic, int sx, int sy, int sz,
                                        int tx, int ty, int tz, int speed, int duration, bool backward, bool pingPong,
                                        bool fixedDirection, bool explode)
{
    EffectRequest r = request(source, target, graphic, sx, sy, sz, tx, ty, tz, speed, duration, backward, pingPong,
                              fixedDirection, explode);
    if (CSequence::RecordEffect(kind, r, false)) return;
    Create(kind, r);
}

CEffectGump* EffectManager::CreateMovingEffect(int graphic, int sx, int sy, int sz, int tx, int ty, int tz, int speed,
                                               bool fixedDirection, bool explode)
{
    // Goes straight to MakeMoving without offering the request to a sequence, as do the three
    // variants below, so the caller gets the effect at once, or null for a graphic outside the
    // tables.
    return CEffectGump::MakeMoving(
        request(nullptr, nullptr, graphic, sx, sy, sz, tx, ty, tz, speed, 0, false, false, fixedDirection, explode));
}

CEffectGump* EffectManager::CreateMovingEffectToObject(int graphic, int sx, int sy, int sz, CObj& target, int speed,
                                                       bool fixedDirection, bool explode)
{
    return CEffectGump::MakeMoving(
        request(nullptr, &target, graphic, sx, sy, sz, 0, 0, 0, speed, 0, false, false, fixedDirection, explode));
}

CEffectGump* EffectManager::CreateMovingEffectFromObject(int graphic, CObj& source, int tx, int ty, int tz, int speed,
                                                         bool fixedDirection, bool explode)
{
    return CEffectGump::MakeMoving(
        request(&source, nullptr, graphic, 0, 0, 0, tx, ty, tz, speed, 0, false, false, fixedDirection, explode));
}

CEffectGump* EffectManager::CreateMovingEffectBetweenObjects(int graphic, CObj& source, CObj& target, int speed,
                                                             bool fixedDirection, bool explode)
{
    // The zero coordinates are not used: with both objects given, MakeMoving reads the positions
    // from them.
    return CEffectGump::MakeMoving(
        request(&source, &target, graphic, 0, 0, 0, 0, 0, 0, speed, 0, false, false, fixedDirection, explode));
}

void EffectManager::CloseEffects() { CGumpManager::CloseEffects(); }

void EffectManager::DeleteEffectsOf(const CObj& o)
{
    // Works on a collected list because deleting an effect while following the gump links would
    // lose the way.
    for (CEffectGump* e : allEffects()) {
        if (e->attachedTo != &o && e->targetObject != &o) continue;
        // Breaking the link first means the destructor finds no mobile to refile, which matters
        // when the object is itself going away.
        e->ForgetObject(o);
        delete e;
    }
}

void EffectManager::UpdateEffects() { CSequence::RunPending(); }

void EffectManager::UpdateAll()
{
    // An Update may delete its own gump, so the next link must not be read from it afterwards; the
    // cursor takes care of the walk.
    GumpCursor walk(CGumpManager::head());
    while (CGump* g = walk.take())
        if (g->IsEffectGump()) g->Update();
    // Pending sequence work waits until every effect has had its update.
    UpdateEffects();
}

int EffectManager::EffectCount() { return static_cast<int>(allEffects().size()); }

// Cuts the link from each listed effect to this sequence, so that their destructors do not report
// to it later.
void EffectManager::ForgetSequence(const CSequence* s)
{
    for (CEffectGump* e : allEffects())
        if (e->sequence == s) e->sequence = nullptr;
}

// Fills the hook tables through which animation, mobile drawing, the world and gump scrolling
// reach the effects. Until it has run, those parts cannot reach this code through the hooks.
void EffectManager::Install()
{
    AnimationHooks& a = animationHooks();
    a.updateEffects = UpdateEffects;
    a.finishSequence = CSequence::AnimationEnded;
    MobileDrawHooks& d = mobileDrawHooks();
    // Visits the current frame size of each attached effect, so the mobile's side can allow for
    // the pictures it carries.
    d.fixedEffectSizes = [](const CMobile& m, const std::function<void(int, int)>& visit) {
        for (CGump* g = m.attachedEffects; g; g = static_cast<CEffectGump*>(g)->nextAttached) {
            int w = 0, h = 0;
            static_cast<CEffectGump*>(g)->FrameSize(w, h);
            visit(w, h);
        }
    };
    d.drawFixedEffects = [](CMobile& m, const Rect& clip) {
        // Attached pictures are centred on the mobile's present bounds, not on the point stored
        // when they were made, so they move along with it. These are world pixels; DrawEffectFrame
        // takes off the scroll.
        const int cx = (m.left + m.right) / 2, cy = (m.top + m.bottom) / 2;
        for (CGump* g = m.attachedEffects; g; g = static_cast<CEffectGump*>(g)->nextAttached) {
            auto* e = static_cast<CEffectGump*>(g);
            int w = 0, h = 0;
            e->FrameSize(w, h);
            DrawEffectFrame(e->currentGraphic, e->angle, Rect{cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h},
                            clip, e->hue, e->renderMode);
        }
    };
    WorldHooks& w = worldHooks();
    w.recordAnimate = CSequence::RecordAnimation;
    w.deleteEffectsOf = [](CMobile& m) { DeleteEffectsOf(m); };
    w.closeEffects = CloseEffects;
    gumpLinks().scrollEffect = [](CGump* g, int dx, int dy) {
        // The manager moved the gump position already; the points follow.
        auto* e = static_cast<CEffectGump*>(g);
        e->x -= dx;
        e->y -= dy;
        e->Scroll(dx, dy);
    };
}

// Drops references without deleting any effect, so following the next links is fine here; the
// effects left without a target or a mobile end at their next Update. Sequences are told only
// about mobiles.
void EffectManager::ObjectGone(CObj& o)
{
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsEffectGump()) static_cast<CEffectGump*>(g)->ForgetObject(o);
    if (o.IsMobile()) CSequence::MobileGone(static_cast<CMobile&>(o));
}
