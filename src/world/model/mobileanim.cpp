/*
 * Turns a mobile's state into an animation index and frame, and advances the animations that were
 * started explicitly. A body, an action and a folded direction give the index; the action comes
 * from the explicit animation if there is one, otherwise from stance, mount and held items.
 * Animating mobiles sit in one shared list that UpdateAnimations walks, stepping each when its
 * delay has run out, and a finished animation ends in StopAnimation. InstallMobileAnimationHooks
 * must run before CMobile's calls reach this list.
 */
#include "world/model/mobileanim.h"

#include "world/model/drawitem.h"
#include "world/model/drawmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/tiledata.h"
#include "world/model/world_hooks.h"

#include <algorithm>
#include <iterator>
#include <vector>

namespace {

// Eight directions share five drawn ones: 2 and 4 both use fold 1, with 2 mirrored.
constexpr int kFold[8] = {3, 2, 1, 0, 1, 2, 3, 4};
constexpr bool kMirror[8] = {true, true, true, false, false, false, false, false};

constexpr int kTwoHandedStance[] = {611, 612, 613, 614, 615, 616, 617, 621, 624, 626,
                                    628, 634, 636, 639, 641, 646, 648, 649, 651};
constexpr int kUnarmedGait[] = {576, 577, 578, 579, 580, 581, 582, 992, 993};

template <size_t N>
bool listed(const int (&list)[N], int v)
{
    return std::find(std::begin(list), std::end(list), v) != std::end(list);
}

// Gives 0 for an empty layer, so callers need no null test.
int animOf(const CDynamicObj* item) { return item ? itemTile(item->DisplayedGraphic()).animation : 0; }

// The animating mobiles, in the order they joined. A mobile that leaves while the list is walked
// leaves a hole, filled in when the walk ends, so that the walk never skips or repeats one.
struct AnimatingList {
    // A listed mobile's animSlot is its index here; null entries are holes, which live does not
    // count.
    std::vector<CMobile*> mobiles;
    int live = 0;
    bool walking = false;
    bool holes = false;
};
AnimatingList& animating()
{
    static AnimatingList list;
    return list;
}

void closeHoles()
{
    AnimatingList& l = animating();
    if (!l.holes) return;
    l.mobiles.erase(std::remove(l.mobiles.begin(), l.mobiles.end(), nullptr), l.mobiles.end());
    // Closing up moves the later mobiles, so their slots are rewritten: in [A, hole, B], B goes
    // from slot 2 to 1.
    for (size_t i = 0; i < l.mobiles.size(); ++i) l.mobiles[i]->animSlot = static_cast<int32_t>(i);
    l.holes = false;
}

}  // namespace

// The mask drops higher bits, so a direction carrying 0x80 folds like the plain one.
int AnimDirectionFold(int direction) { return kFold[direction & 7]; }
bool AnimDirectionMirrored(int direction) { return kMirror[direction & 7]; }

// The three ranges hold 22, 13 and 35 actions per body and join without a gap: body 200 starts at
// 1800 + 200 * 13 = 4400 = 200 * 22, and body 400 at 7000 by either formula.
int32_t AnimationIndex(int body, int action, int direction)
{
    int fold = AnimDirectionFold(direction);
    if (body < 200) return (body * 22 + action) * kAnimDirections + fold;
    if (body < 400) return (1800 + body * 13 + action) * kAnimDirections + fold;
    return (body * 35 - 7000 + action) * kAnimDirections + fold;
}

bool IsTwoHandedStanceAnim(int animId) { return listed(kTwoHandedStance, animId); }
bool IsUnarmedGaitAnim(int animId) { return listed(kUnarmedGait, animId); }

void ChooseAnimation(int body, int direction, int frameCounter, int explicitFrame, int explicitAction, bool running,
                     const CMobile* m, int32_t& outIndex, int& outFrame)
{
    int action = 0, modulus = 1;
    // A frame of 0 or more means an explicit animation, which overrides stance and movement.
    // Actions above 34, beyond the 35 of the largest range, fall back to action 0, frame 0.
    if (explicitFrame >= 0) {
        action = explicitAction & 0x7F;
        outFrame = explicitFrame;
        if (action > 34) {
            action = 0;
            outFrame = 0;
        }
        outIndex = AnimationIndex(body, action, direction);
        return;
    }
    // Without a mobile the body is shown standing and at peace.
    const bool standing = !m || m->standing != 0;
    const bool war = m && m->warMode && !m->IsGhost();
    if (body < 150) {
        if (standing) {
            bool idles = body == 13 || body == 15 || body == 16;
            action = idles ? 8 : 1;
            modulus = idles ? 6 : 1;
        } else if (running) {
            static const int kRunners[] = {4, 5, 6, 9, 10, 12, 30, 39, 59, 60, 61};
            action = listed(kRunners, body) ? 19 : 0;
            modulus = 10;
        } else {
            action = 0;
            modulus = 10;
        }
    } else if (body < 200) {
        action = standing ? 2 : running ? 1 : 0;
        modulus = standing ? 1 : 10;
    } else if (body < 400) {
        action = standing ? 2 : running ? 1 : 0;
        modulus = standing ? 1 : 5;
    } else {
        // Tests the mobile's own graphic because `body` may be the animation of something it
        // wears.
        const bool mounted = m && m->graphic >= 400 && m->layers[kMountLayer];
        const CDynamicObj* held = m ? m->layers[2] : nullptr;
        // True only while the held light source itself is being drawn, so its flame can run
        // through frames while the bearer's body keeps a still stance.
        const bool torch = held && body == animOf(held) && (itemTile(held->DisplayedGraphic()).flags & TileFlag::LightSource);
        const bool armed = held && !IsUnarmedGaitAnim(animOf(held));
        if (standing) {
            if (body == 574) {
                action = 0;
                modulus = 10;
            } else if (mounted) {
                action = torch ? 28 : 25;
                modulus = torch ? 7 : 1;
            } else if (war) {
                if (torch) {
                    action = 2;
                    modulus = 10;
                } else {
                    // Either hand layer can ask for the two-handed stance; modulus stays 1, so the
                    // pose is a single frame.
                    bool twoHanded = (m->layers[1] && IsTwoHandedStanceAnim(animOf(m->layers[1]))) ||
                                     (held && IsTwoHandedStanceAnim(animOf(held)));
                    action = twoHanded ? 8 : 7;
                }
            } else {
                action = torch ? 0 : 4;
                modulus = torch ? 10 : 1;
            }
        } else if (mounted) {
            action = running ? 24 : 23;
            modulus = 5;
        } else if (running) {
            action = armed ? 3 : 2;
            modulus = 10;
        } else {
            action = war ? 15 : armed ? 1 : 0;
            modulus = 10;
        }
    }
    if (modulus == 1) {
        outFrame = 0;
    } else {
        // The cycle is one shorter than the modulus: 10 gives frames 0 to 8, so counter 9 shows
        // frame 0. Adding k before the second remainder brings a negative counter into range, -1
        // becoming 8.
        int k = modulus - 1;
        outFrame = ((frameCounter % k) + k) % k;
    }
    outIndex = AnimationIndex(body, action, direction);
}

// `body` is separate from the mobile so that equipment can be given the same pose as its wearer.
void ChooseAnimationFor(const CMobile& m, int body, int32_t& outIndex, int& outFrame)
{
    int counter = 0;
    bool run = false;
    m.WalkState(counter, run);
    ChooseAnimation(body, m.Direction(), counter, m.GetAnimFrame(), m.ExplicitAction(), run, &m, outIndex, outFrame);
}

void GetDeathAnimation(int body, int direction, int32_t& outIndex, int& outFrame)
{
    // Bit 0x80 of the direction picks the second way of falling. Body 400 with direction 0x83
    // gives action 22, fold 0, the action Die plays for fallKind 0.
    const int k = (direction & 0x80) ? 1 : 0, fold = AnimDirectionFold(direction & 7);
    if (body < 150) {
        outIndex = (body * 22 + 2 + k) * kAnimDirections + fold;
        outFrame = 3;
    } else if (body < 200) {
        outIndex = (body * 22 + 8) * kAnimDirections + fold;
        outFrame = 5;
    } else if (body < 400) {
        outIndex = (1800 + body * 13 + (k ? 12 : 8)) * kAnimDirections + fold;
        outFrame = 5;
    } else {
        outIndex = (body * 35 - 7000 + 21 + k) * kAnimDirections + fold;
        outFrame = 5;
    }
}

// ---- the animating mobiles

void StartAnimationList(CMobile& m)
{
    // A mobile already listed keeps its slot when a new animation replaces the running one.
    if (m.animSlot >= 0) return;
    AnimatingList& l = animating();
    m.animSlot = static_cast<int32_t>(l.mobiles.size());
    l.mobiles.push_back(&m);
    ++l.live;
}

void LeaveAnimationList(CMobile& m)
{
    AnimatingList& l = animating();
    const int32_t slot = m.animSlot;
    // The slot is believed only if the list really holds this mobile there; otherwise it is just
    // reset.
    if (slot < 0 || static_cast<size_t>(slot) >= l.mobiles.size() || l.mobiles[static_cast<size_t>(slot)] != &m) {
        m.animSlot = -1;
        return;
    }
    l.mobiles[static_cast<size_t>(slot)] = nullptr;
    m.animSlot = -1;
    --l.live;
    l.holes = true;
    // During a walk the hole stays, as closing it would shift mobiles under the walker's index.
    if (!l.walking) closeHoles();
}

int AnimatingMobileCount() { return animating().live; }

// Counts past holes, so i runs from 0 to AnimatingMobileCount() - 1; other values give null.
CMobile* AnimatingMobile(int i)
{
    for (CMobile* m : animating().mobiles) {
        if (!m) continue;
        if (i-- == 0) return m;
    }
    return nullptr;
}

// Returns 1 when a death was ended. Without `keep` the mobile may then be gone, so the caller must
// not touch it again.
int StopAnimation(CMobile& m, int keep)
{
    if (m.animSlot < 0) return 0;
    if (m.inList) {
        // Clearing the flag changes the picture, hence the refiling around it.
        m.RemoveFromDrawList();
        m.animating = 0;
        m.AddToDrawList();
    } else {
        m.animating = 0;
    }
    if (m.sequence && animationHooks().finishSequence) animationHooks().finishSequence(m);
    LeaveAnimationList(m);
    if ((m.animAction & 0x80) && !m.IsPlayer()) {
        // The corpse takes over; without `keep` the dying mobile is released here, and only here.
        CObjectManager::RemoveDeathEntry(m.serial, m.serial, keep != 0);
        return 1;
    }
    return 0;
}

void StepAnimation(CMobile& m)
{
    const bool shown = m.inList != 0;
    if (shown) m.RemoveFromDrawList();
    m.animDelayCounter = 0;
    bool stop = false;
    // Example: 5 frames, one repeat and reverse at end play 0 to 4, turn, play 3 to 0 and stop.
    if (!m.animBackward) {
        if (m.animFrame < m.animFrameCount - 1) {
            ++m.animFrame;
        } else if (m.animRepeatCounter != m.animRepeatCount - 1) {
            // Goes through unsigned so that the counter wraps: a repeat count of 0 has the target
            // -1, reached only after 65535 increments.
            m.animRepeatCounter = static_cast<int16_t>(static_cast<uint16_t>(m.animRepeatCounter) + 1);
            m.animFrame = 0;
        } else if (m.animReverseAtEnd) {
            m.animBackward = 1;
            // Cleared so that the animation turns round once; the step to the next frame keeps the
            // end frame from showing twice.
            m.animReverseAtEnd = 0;
            --m.animFrame;
        } else {
            stop = true;
        }
    } else {
        // A frame beyond the count is treated like the end of a pass.
        if (m.animFrame != 0 && m.animFrame <= m.animFrameCount) {
            --m.animFrame;
        } else if (m.animRepeatCounter != 0) {
            --m.animRepeatCounter;
            m.animFrame = static_cast<int16_t>(m.animFrameCount - 1);
        } else if (m.animReverseAtEnd) {
            m.animBackward = 0;
            m.animReverseAtEnd = 0;
            ++m.animFrame;
        } else {
            stop = true;
        }
    }
    if (shown) m.AddToDrawList();
    // Last: a dying mobile is released by the stop.
    if (stop) StopAnimation(m, 0);
}

void DrawManager::UpdateAnimations()
{
    AnimatingList& l = animating();
    l.walking = true;
    // The count is taken up front, so a mobile that joins during the walk waits for the next
    // update. Indexing stays valid even if the vector grows.
    const size_t n = l.mobiles.size();
    for (size_t i = 0; i < n; ++i) {
        CMobile* m = l.mobiles[i];
        if (!m) continue;
        // A step comes on every (animDelay + 2)th update: with delay 0 one update raises the
        // counter to 1 and the next one steps.
        if (m->animDelayCounter > m->animDelay) StepAnimation(*m);
        else ++m->animDelayCounter;
    }
    l.walking = false;
    closeHoles();
    if (animationHooks().updateEffects) animationHooks().updateEffects();
}

AnimationHooks& animationHooks()
{
    static AnimationHooks hooks;
    return hooks;
}

void InstallMobileAnimationHooks()
{
    WorldHooks& h = worldHooks();
    h.addToAnimationList = StartAnimationList;
    h.removeFromAnimationList = LeaveAnimationList;
    h.objectAtScreenLoc = [](int x, int y) -> CObj* {
        // Draw items that are not objects give null, which also keeps the cast valid.
        CDrawItem* item = DrawMapThingie::GetItemAtScreenLoc(x, y, true);
        return item && item->IsObject() ? static_cast<CObj*>(item) : nullptr;
    };
}
