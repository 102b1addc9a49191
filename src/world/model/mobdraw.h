// Drawing of mobiles, the player and corpses: their bounds from the animation frames of the body,
// the mount and the worn equipment, the hue of each part (notoriety highlights, hidden and ghost
// grey), the shadow, the layer order, and the pixel tests picking uses; with the rules they share
// with the seated drawing and the paperdoll (GetNotorietyHue; the layer order in layer_order.h).
#pragma once

#include "base/rect.h"
#include "world/model/layer_order.h"
#include "world/model/objects.h"

#include <cstdint>
#include <functional>

struct AnimFrame;

constexpr uint16_t kGreyHue = 995;  // hidden objects, and everything while the player is a ghost

// The notoriety highlight hue of a mobile: its notoriety (modulo 100) indexes the configured
// highlight hues (0 none, 1 innocent ... 6 murderer); other values and a null mobile give entry 0.
int GetNotorietyHue(const CMobile* m);

// The body a mobile's animations are drawn with (the ghost bodies 402 and 403 as 400 and 401).
int DrawnBody(const CMobile& m);
// The worn animation body of an item shown on `body` (tile data; 538 on body 401 is 986), or 0
// when it has none in 400-999.
int WornAnimation(const CDynamicObj* item, int body);
// The item a mobile shows on a layer: its own, or for a dead mobile with the layer empty the item
// its corpse holds for it (withCorpse).
const CDynamicObj* LayerItem(const CMobile& m, int layer, bool withCorpse);
// The item a corpse holds for a layer of the dead (its equipment serial found in its contents).
const CDynamicObj* CorpseLayerItem(const CCorpse& corpse, int layer);
// The hue word of a worn item: its hue, with the partial-hue bit when its tile flags ask for it.
uint16_t WornHue(const CDynamicObj* item);
// True when the player exists and is a ghost.
bool PlayerIsGhost();

// The pixel tests of picking (world coordinates): the frames a mobile or corpse is drawn with.
bool MobileHitTest(const CMobile& m, int32_t wx, int32_t wy);
bool CorpseHitTest(const CCorpse& c, int32_t wx, int32_t wy);

// What mobile drawing asks of parts that join later (the game view, effects). Empty: none.
struct MobileDrawHooks {
    // The game view's highlighted mobile (onMobile).
    std::function<const CMobile*()> mouseOverMobile;
    // The art size of each effect fixed on a mobile, and their drawing centred on its bounds.
    std::function<void(const CMobile& m, const std::function<void(int width, int height)>& visit)> fixedEffectSizes;
    std::function<void(CMobile& m, const Rect& clip)> drawFixedEffects;
};
MobileDrawHooks& mobileDrawHooks();

// Grows r for every effect fixed on m that is wider or taller than it, and adds the growth to m's
// effect margins.
void GrowForFixedEffects(CMobile& m, Rect& r);
