/*
 * Measures, paints and hit-tests mobiles and corpses from their animation frames, including worn
 * items and mounts. The bounds step fixes the rectangle, ground line and band shift first; the
 * draw step then relies on the stored ground line to clip. Both steps and the hit test pick frames
 * through the same helpers, so they agree on body, direction and mirroring. A frame that cannot be
 * found is noted in frameMissing, and a later update files the mobile again instead of changing
 * bounds during a draw. Corpses follow the same path with death frames and without shadows or that
 * retry.
 */
#include "world/model/mobdraw.h"

#include "appstate/app.h"
#include "config/config.h"
#include "world/model/animgroup.h"
#include "world/model/drawmanager.h"
#include "world/model/geometry.h"
#include "world/model/mobileanim.h"
#include "world/model/objectmanager.h"
#include "world/model/tiledata.h"
#include "world/model/world_hooks.h"

#include <algorithm>

namespace {

constexpr int kNotorieties = 7;
constexpr int kHairLayer = 11;
constexpr int kBeardLayer = 16;

// Takes the body from DrawnBody. The bounds and the draw both ask this, so room is reserved for
// exactly the bodies whose shadow is painted.
bool castsShadow(int body)
{
    return body != 21 && body != 52 && body != 95 && body != 150 && body != 151 && body != 221;
}

// Counts whole 44-pixel steps from a point 22 pixels left of the ground point to the right edge. A
// reach of 22 gives 44 and so 0, 23 gives 45 / 44 = 1, and 66 gives 88 / 44 = 2.
int32_t bandShiftOf(int32_t reachRight)
{
    int32_t reach = reachRight + 22;
    return reach > 44 ? reach / 44 : 0;
}

// Empty rectangles get no special treatment: a zero-size one still pulls the result towards its
// position. That is why FrameBounds assigns the body's rectangle and unites only the layers.
void unite(Rect& r, const Rect& o)
{
    r.left = std::min(r.left, o.left);
    r.top = std::min(r.top, o.top);
    r.right = std::max(r.right, o.right);
    r.bottom = std::max(r.bottom, o.bottom);
}

bool hidesHair(const CMobile& m)
{
    const CDynamicObj* robe = m.layers[kRobeLayer];
    return robe && robe->graphic == kHidingRobe;
}

// The mount's animation body (its tile data), or 0.
int mountAnimation(const CMobile& m)
{
    const CDynamicObj* mount = m.layers[kMountLayer];
    return mount ? itemTile(mount->DisplayedGraphic()).animation : 0;
}

enum class Chosen { Missing, Beyond, Good };
// Bits of frameMissing: the first says the bounds were measured without a body frame, the second
// that a draw found none. RefileOnceDrawable needs to tell them apart.
constexpr uint8_t kBoundsWithoutFrame = 1, kDrawnWithoutFrame = 2;

// The frame body `body` is drawn with on m now: Missing without a group or with a frame the group
// lacks, Beyond when the frame number lies past the group's count (which `groupFrames` receives).
Chosen chooseFrame(const CMobile& m, int body, AnimFrame& f, int32_t* groupFrames = nullptr)
{
    // groupFrames is written only when the group exists, so callers preset it to -1 to recognise
    // an absent group.
    int32_t index = 0;
    int frame = 0;
    ChooseAnimationFor(m, body, index, frame);
    const AnimGroup* g = GetAnimGroup(index);
    if (!g) return Chosen::Missing;
    if (groupFrames) *groupFrames = g->frameCount();
    if (frame >= g->frameCount()) return Chosen::Beyond;
    return g->frame(frame, f) ? Chosen::Good : Chosen::Missing;
}
// For callers that skip the sprite either way, whether the group is missing or the frame number is
// too high.
bool chosenFrame(const CMobile& m, int body, AnimFrame& f) { return chooseFrame(m, body, f) == Chosen::Good; }

bool deathFrame(int body, int direction, AnimFrame& f)
{
    int32_t index = 0;
    int frame = 0;
    GetDeathAnimation(body, direction, index, frame);
    return GetAnimFrame(index, frame, f);
}

// While the corpse's serial is listed here, CCorpse::DrawClip paints nothing for it.
bool dyingInDeathTable(const CCorpse& c)
{
    for (const DeathEntry& e : CObjectManager::deathTable())
        if (e.corpseSerial == c.serial) return true;
    return false;
}

}  // namespace

MobileDrawHooks& mobileDrawHooks()
{
    // Built on the first call, so the hooks can be filled in whatever order the program's statics
    // are initialised.
    static MobileDrawHooks hooks;
    return hooks;
}

// Notorieties outside 0..6 take entry 0 of the table, and a null mobile gives hue 0.
int GetNotorietyHue(const CMobile* m)
{
    if (!m) return 0;
    int n = m->GetNotoriety();
    const int32_t* table = config().HighlightHue;
    return table[n >= 0 && n < kNotorieties ? n : 0];
}

bool CObj::IsHair(const CObj* obj)
{
    if (!obj) return false;
    int layer = itemTile(obj->DisplayedGraphic()).quality;
    return layer == kHairLayer || layer == kBeardLayer;
}

bool PlayerIsGhost() { return CObjectManager::player && CObjectManager::player->IsGhost(); }

// Draws 402 as 400 and 403 as 401. Only the frame choice changes; m.graphic stays as it is.
int DrawnBody(const CMobile& m) { return m.graphic == 402 || m.graphic == 403 ? m.graphic - 2 : m.graphic; }

// Returns 0, meaning nothing to draw, for a null item or an animation outside 400..999. `body`
// must come from DrawnBody, so that a mobile with graphic 403 also gets 986 in place of 538.
int WornAnimation(const CDynamicObj* item, int body)
{
    if (!item) return 0;
    int anim = itemTile(item->DisplayedGraphic()).animation;
    if (anim < 400 || anim > 999) return 0;
    return anim == 538 && body == 401 ? 986 : anim;
}

// The item must not be null. Callers reach this only after WornAnimation gave a nonzero animation,
// which it never does for null.
uint16_t WornHue(const CDynamicObj* item)
{
    uint16_t h = item->hue;
    if (itemTile(item->DisplayedGraphic()).flags & TileFlag::PartialHue) h |= 0x8000;
    return h;
}

// The equipment table holds serials, with 0 for an empty layer. The item itself must still be
// among the contents, otherwise the result is null.
const CDynamicObj* CorpseLayerItem(const CCorpse& corpse, int layer)
{
    if (layer < 0 || layer >= kCorpseLayers || corpse.equipment[layer] == 0) return nullptr;
    for (const CObj* o = corpse.contents; o; o = o->worldLinks.next) {
        const auto* d = static_cast<const CDynamicObj*>(o);
        if (d->serial == corpse.equipment[layer]) return d;
    }
    return nullptr;
}

// The mobile's own layer wins. Only when it is empty, and the serial carries the dead bit, is the
// equipment of the matching corpse used, so a dying mobile can still be shown dressed.
const CDynamicObj* LayerItem(const CMobile& m, int layer, bool withCorpse)
{
    if (layer < 0 || layer >= kMobileLayers) return nullptr;
    if (const CDynamicObj* own = m.layers[layer]) return own;
    if (!withCorpse || !(m.serial & kDeadSerialBit)) return nullptr;
    CDynamicObj* corpse = CObjectManager::GetDeathCorpse(m.serial);
    return corpse && corpse->IsCorpse() ? CorpseLayerItem(*static_cast<const CCorpse*>(corpse), layer) : nullptr;
}

void GrowForFixedEffects(CMobile& m, Rect& r)
{
    const MobileDrawHooks& h = mobileDrawHooks();
    if (!h.fixedEffectSizes || !m.attachedEffects) return;
    // Each effect is compared with the rectangle as already grown, so the margins add up to the
    // total growth. With a width of 40 and an effect of 60, both sides move by 10 and
    // effectMarginX gains 10; a following effect of 50 changes nothing.
    h.fixedEffectSizes(m, [&](int w, int ht) {
        int wide = r.right - r.left, tall = r.bottom - r.top;
        if (w > wide) {
            int half = (w - wide) / 2;
            r.left -= half;
            r.right += half;
            m.effectMarginX += half;
        }
        if (ht > tall) {
            int half = (ht - tall) / 2;
            r.top -= half;
            r.bottom += half;
            m.effectMarginY += half;
        }
    });
}

// ---- mobiles and the player

bool CMobile::FrameBounds(bool withShadow, Rect& out)
{
    // Starts from an empty rectangle at the ground point, replaces it with the body frame, unites
    // the layers and finally adds room for effects. Besides `out` it updates members such as
    // groundLine, bandShift and frameMissing, whichever caller asks.
    int32_t sx = 0, gy = 0;
    GroundPoint(sx, gy);
    groundLine = worldPixel(locX, locY, ShownZ()).y + 20;
    effectMarginX = effectMarginY = 0;
    Rect r{sx, gy, sx, gy};
    int32_t shift = 0;
    int32_t inkRight = sx;
    if (graphic < 1000) {
        const int body = DrawnBody(*this);
        AnimFrame f;
        int32_t frames = -1;
        Chosen chosen = chooseFrame(*this, body, f, &frames);
        if (frames >= 0) animFrameCount = static_cast<int16_t>(frames);
        // Returns before frameMissing and bandShift are touched, and the callers then keep the
        // stored rectangle.
        if (chosen == Chosen::Beyond) return false;  // no frame to show: the bounds stay
        frameMissing = chosen == Chosen::Missing ? kBoundsWithoutFrame : 0;
        if (chosen == Chosen::Good) {
            const bool mirror = AnimDirectionMirrored(Direction());
            r = AnimFrameBounds(f, sx, gy, mirror);
            inkRight = r.right;
            // Taken from the body frame alone, before the shadow and the layers widen the
            // rectangle.
            shift = bandShiftOf(r.right - sx);
            const bool shadowSkipped = IsPlayer() && ((statusFlags & StatusFlag::Hidden) || IsGhost());
            // The shadow leans to the right by half the frame's height: a frame 60 high needs 30
            // more pixels.
            if (withShadow && castsShadow(body) && !shadowSkipped) r.right += f.height / 2;
            if (graphic >= 400) {
                for (int layer = 1; layer <= kMountLayer; ++layer) {
                    if (layer == kBackpackLayer) continue;
                    const bool mountLayer = layer == kMountLayer;
                    const CDynamicObj* item = mountLayer ? layers[kMountLayer] : LayerItem(*this, layer, !IsPlayer());
                    int anim = mountLayer ? mountAnimation(*this) : WornAnimation(item, body);
                    AnimFrame lf;
                    if (!item || anim <= 0 || !chosenFrame(*this, anim, lf)) continue;
                    Rect lr = AnimFrameBounds(lf, sx, gy, mirror);
                    // For a mount 80 wide, the ink ends at left + 80 while the rectangle reaches
                    // left + 120 for its shadow. inkRight must be taken before lr.right is
                    // widened.
                    inkRight = std::max(inkRight, layer == kMountLayer ? lr.left + lf.width : lr.right);
                    if (layer == kMountLayer) lr.right = lr.left + lf.width + lf.width / 2;
                    unite(r, lr);
                }
            }
        }
    }
    // Measured before the effects grow the rectangle, so that their margin is not counted as
    // shadow room.
    if (withShadow) shadowRoom = std::max(0, r.right - inkRight);
    GrowForFixedEffects(*this, r);
    bandShift = shift;
    out = r;
    return true;
}

void CMobile::CalcBounds()
{
    // Cleared first because FrameBounds sets it only when it gets as far as a finished rectangle.
    shadowRoom = 0;
    if (worldHooks().spriteBounds) {  // a stand-in sprite (the draw list's own tests)
        CalcSpriteBounds();
        return;
    }
    if (IsSeated()) {
        CalcSeatedBounds();
        return;
    }
    Rect r;
    if (!FrameBounds(true, r)) return;
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
}

// Leaves the stored rectangle alone and falls back on it when the frame number lies past the
// group. It still updates the other members that FrameBounds writes.
void CMobile::GetFrameBounds(Rect& out)
{
    if (!FrameBounds(false, out)) out = bounds();
}

void CMobile::RefileOnceDrawable()
{
    if (!frameMissing || !inList || graphic >= 1000 || IsSeated() || worldHooks().spriteBounds) return;
    AnimFrame f;
    const Chosen now = chooseFrame(*this, DrawnBody(*this), f);
    const bool boundsHoldAFrame = !(frameMissing & kBoundsWithoutFrame);
    // Re-files when the frame has arrived, or when it is gone but the bounds were still measured
    // with one. In the second case the new bounds set the bounds bit, so the next call with the
    // frame still missing does not file the mobile again.
    if (now == Chosen::Good || (now == Chosen::Missing && boundsHoldAFrame)) {
        // The old bounds are dirtied; the new ones computed (which sets the bounds bit) and dirtied.
        RemoveFromDrawList();
        AddToDrawList();
    }
    // The bounds bit is kept, so later calls go on looking for the frame.
    frameMissing &= static_cast<uint8_t>(~kDrawnWithoutFrame);
}

// Paints from back to front: body shadow, mount shadow, mount, body, worn layers, effects. It
// needs the groundLine left by an earlier bounds calculation.
void CMobile::DrawClip(const Rect& r)
{
    if (graphic >= 1000) return;
    if (IsSeated()) {
        DrawSeated(r);
        return;
    }
    const bool player = IsPlayer();
    const bool hidden = (statusFlags & StatusFlag::Hidden) != 0;
    const bool ghostPlayer = PlayerIsGhost();
    // Zero means that body and items keep their own hues. The notoriety hue is chosen first and
    // grey overrides it, so the order of these assignments matters.
    uint16_t forced = 0;
    if (!player) {
        const CMobile* over = mobileDrawHooks().mouseOverMobile ? mobileDrawHooks().mouseOverMobile() : nullptr;
        const CPlayerMobile* p = CObjectManager::player;
        if ((over == this && (theApp().targeting() || (p && p->warMode))) || serial == CObjectManager::combatantSerial)
            forced = static_cast<uint16_t>(GetNotorietyHue(this));
    }
    if (hidden) forced = kGreyHue;
    if (ghostPlayer) forced = kGreyHue;

    Rect clip = r;
    // groundLine is in world pixels and the clip in view pixels, hence the scroll: a line at 500
    // with scrollY 300 cuts at 200. The cut does not apply while a band is drawn.
    if (graphic < 400 && !CBigMobComponent::drawingBand) clip.bottom = std::min(clip.bottom, groundLine - DrawManager::scrollY);
    if (clip.right <= clip.left || clip.bottom <= clip.top) return;

    int32_t sx = 0, gy = 0;
    GroundPoint(sx, gy);
    const int body = DrawnBody(*this);
    const bool mirror = AnimDirectionMirrored(Direction());
    AnimFrame f;
    int32_t frames = -1;
    Chosen chosen = chooseFrame(*this, body, f, &frames);
    if (frames >= 0) animFrameCount = static_cast<int16_t>(frames);
    // A frame number past the group sets no bit, since FrameBounds would keep the old rectangle in
    // that case anyway.
    if (chosen != Chosen::Good) {
        // The next movement update files it again (RefileOnceDrawable): the bounds are not changed
        // in the middle of a draw, so that the rest of the old ones is redrawn too.
        if (chosen == Chosen::Missing) frameMissing |= kDrawnWithoutFrame;
        return;
    }
    const bool shadowSkipped = player && (hidden || IsGhost());
    if (castsShadow(body) && !shadowSkipped) DrawAnimShadow(mirror, sx, gy, clip, f);

    if (const CDynamicObj* mount = layers[kMountLayer]) {
        AnimFrame mf;
        if (int anim = mountAnimation(*this); anim > 0 && chosenFrame(*this, anim, mf)) {
            // The mount does not take the notoriety hue; it turns grey only for a ghost player or
            // under the hidden player.
            uint16_t mountHue = ghostPlayer || (player && hidden) ? kGreyHue : mount->hue;
            if (!shadowSkipped) DrawAnimShadow(mirror, sx, gy, clip, mf);
            DrawAnimFrame(mirror, mountHue, sx, gy, clip, mf);
        }
        // The mount's group may have taken the body's place in the data cache.
        if (!chosenFrame(*this, body, f)) return;
    }
    DrawAnimFrame(mirror, forced ? forced : hue, sx, gy, clip, f);

    if (graphic >= 400) {
        const bool noHair = hidesHair(*this);
        for (int position = 1; position < kLayerOrderPositions; ++position) {
            // The order depends on the facing, and later layers cover earlier ones.
            int layer = LayerDrawOrder(Direction(), position);
            if (layer == kBackpackLayer) continue;
            const CDynamicObj* item = LayerItem(*this, layer, !player);
            if (!item || IsLayerHidden(layer, layers)) continue;
            if (noHair && IsHair(item)) continue;
            int anim = WornAnimation(item, body);
            AnimFrame lf;
            if (anim == 0 || !chosenFrame(*this, anim, lf)) continue;
            DrawAnimFrame(mirror, forced ? forced : WornHue(item), sx, gy, clip, lf);
        }
    }
    // Receives the whole rectangle r instead of clip, so effects are not cut at the ground line.
    // It is reached only when the body frame was found.
    if (mobileDrawHooks().drawFixedEffects && attachedEffects) mobileDrawHooks().drawFixedEffects(*this, r);
}

// Takes world pixels; the seated test works in view pixels, so the scroll is subtracted for it.
// One hit on the body or a layer is enough, which is why the frame variable can be reused and the
// order does not affect the result.
bool MobileHitTest(const CMobile& m, int32_t wx, int32_t wy)
{
    if (m.graphic >= 1000) return false;
    if (m.IsSeated()) return m.HitTestSeated(wx - DrawManager::scrollX, wy - DrawManager::scrollY);
    int32_t sx = 0, gy = 0;
    m.GetScreenPos(sx, gy);
    const int body = DrawnBody(m);
    const bool mirror = AnimDirectionMirrored(m.Direction());
    AnimFrame f;
    if (chosenFrame(m, body, f) && AnimFrameHitTest(wx, wy, mirror, sx, gy, f)) return true;
    if (body < 400) return false;
    for (int position = 0; position < kLayerOrderPositions; ++position) {
        int layer = LayerDrawOrder(m.Direction(), position);
        if (layer == kBackpackLayer || IsLayerHidden(layer, m.layers)) continue;
        const CDynamicObj* item = m.layers[layer];
        int anim = layer == kMountLayer ? mountAnimation(m) : WornAnimation(item, body);
        if (!item || anim <= 0) continue;
        if (chosenFrame(m, anim, f) && AnimFrameHitTest(wx, wy, mirror, sx, gy, f)) return true;
    }
    return false;
}

// ---- corpses

void CCorpse::CalcBounds()
{
    if (worldHooks().spriteBounds) {  // a stand-in sprite (the draw list's own tests)
        CalcSpriteBounds();
        return;
    }
    // A missing death frame leaves an empty rectangle at the ground point with band shift 0.
    int32_t sx = 0, gy = 0;
    GroundPoint(sx, gy);
    groundLine = gy;
    Rect r{sx, gy, sx, gy};
    int32_t shift = 0;
    // A corpse keeps its body number in amount and its direction in lightByte, whose low three
    // bits decide the mirroring.
    const int body = amount;
    AnimFrame f;
    if (body < 1000 && deathFrame(body, lightByte, f)) {
        const bool mirror = AnimDirectionMirrored(lightByte & 7);
        r = AnimFrameBounds(f, sx, gy, mirror);
        shift = bandShiftOf(r.right - sx);
        if (body >= 400) {
            for (int layer = 0; layer < kCorpseLayers; ++layer) {
                int anim = WornAnimation(CorpseLayerItem(*this, layer), body);
                if (anim && deathFrame(anim, lightByte, f)) unite(r, AnimFrameBounds(f, sx, gy, mirror));
            }
        }
    }
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
    bandShift = shift;
}

void CCorpse::DrawClip(const Rect& r)
{
    const int body = amount;
    if (body >= 1000 || dyingInDeathTable(*this)) return;
    Rect clip = r;
    // Every corpse is cut at the ground line outside band drawing, whereas for mobiles this holds
    // only for graphics below 400.
    if (!CBigMobComponent::drawingBand) clip.bottom = std::min(clip.bottom, groundLine - DrawManager::scrollY);
    if (clip.right <= clip.left || clip.bottom <= clip.top) return;
    int32_t sx = 0, gy = 0;
    GroundPoint(sx, gy);
    const bool ghostPlayer = PlayerIsGhost();
    const bool mirror = AnimDirectionMirrored(lightByte & 7);
    AnimFrame f;
    if (!deathFrame(body, lightByte, f)) return;
    DrawAnimFrame(mirror, (statusFlags & StatusFlag::Hidden) || ghostPlayer ? kGreyHue : hue, sx, gy, clip, f);
    if (body < 400) return;
    for (int position = 0; position < kLayerOrderPositions; ++position) {
        int layer = LayerDrawOrder(lightByte & 7, position);
        if (layer == kBackpackLayer || layer == kMountLayer) continue;
        const CDynamicObj* item = CorpseLayerItem(*this, layer);
        // A layer without an item gives 0 here and is skipped before WornHue would dereference it.
        int anim = WornAnimation(item, body);
        if (anim == 0 || !deathFrame(anim, lightByte, f)) continue;
        DrawAnimFrame(mirror, ghostPlayer ? kGreyHue : WornHue(item), sx, gy, clip, f);
    }
}

// Tests the body's death frame only; worn equipment does not count as a hit.
bool CorpseHitTest(const CCorpse& c, int32_t wx, int32_t wy)
{
    if (c.amount >= 1000) return false;
    int32_t sx = 0, gy = 0;
    c.GroundPoint(sx, gy);
    AnimFrame f;
    return deathFrame(c.amount, c.lightByte, f) && AnimFrameHitTest(wx, wy, AnimDirectionMirrored(c.lightByte & 7), sx, gy, f);
}
