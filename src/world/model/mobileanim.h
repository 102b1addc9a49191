// Mobile animation: the animation index of a body, action and direction, the direction fold and
// mirror, the choice of action and frame from a mobile's state, the death and corpse frames, the
// layer draw order of worn equipment, and the explicit animations the server starts (the animating
// mobiles and their frame stepping).
#pragma once

#include "world/model/layer_order.h"

#include <cstdint>
#include <functional>

class CMobile;

constexpr int kAnimDirections = 5;
constexpr int kBackpackLayer = 21;  // never drawn

// The stored direction column (0-4) of direction d (0-7) and whether it is drawn mirrored.
int AnimDirectionFold(int direction);
bool AnimDirectionMirrored(int direction);
// Item number of "anim.idx" for body, action and direction: bodies below 200 have 22 actions,
// 200-399 13, 400 and above 35, each stored in 5 directions.
int32_t AnimationIndex(int body, int action, int direction);

// The index and frame to draw `body` (the mobile's own body or an equipment animation id) on mobile
// m in its state: an explicit animation when explicitFrame >= 0 (explicitAction above 34 falls back
// to action 0, frame 0), else the action of its standing, running, walking, war mode, mount and held
// items, with the frame counter stepping through the action's frames.
void ChooseAnimation(int body, int direction, int frameCounter, int explicitFrame, int explicitAction, bool running,
                     const CMobile* m, int32_t& outIndex, int& outFrame);
// ChooseAnimation with m's own state (for the player its step counter and running state).
void ChooseAnimationFor(const CMobile& m, int body, int32_t& outIndex, int& outFrame);
// The death animation of a body and the fixed frame its corpse shows; bit 7 of the direction picks
// the second death animation.
void GetDeathAnimation(int body, int direction, int32_t& outIndex, int& outFrame);

// True when an item's animation id holds a weapon in the two-handed stance, or keeps the unarmed
// gait.
bool IsTwoHandedStanceAnim(int animId);
bool IsUnarmedGaitAnim(int animId);

// The explicit animations. StartAnimationList: m joins the animating mobiles (once).
// StopAnimation: m leaves them (its animating flag cleared, re-filed when drawn, its sequence
// finished); a death action of a mobile other than the player then removes its death-table entry
// with `keep` (0: the dying mobile is released, the corpse takes over) and answers 1, else 0.
void StartAnimationList(CMobile& m);
int StopAnimation(CMobile& m, int keep);
// Advances m's explicit animation by one frame (forward or backward, through the repeats and the
// reverse at the end); at its end the animation stops, and a dying mobile is released.
void StepAnimation(CMobile& m);
// The mobiles in the animating list, in order (tests and the inspector).
int AnimatingMobileCount();
CMobile* AnimatingMobile(int i);
// Takes m out of the list without further effects (its release, CMobile::StopAnimation).
void LeaveAnimationList(CMobile& m);

// What mobile animation asks of parts that join later (effects, action sequences). Empty: nothing.
struct AnimationHooks {
    std::function<void()> updateEffects;            // every graphical effect steps (once per frame)
    std::function<void(CMobile&)> finishSequence;   // the action sequence m's animation belonged to
};
AnimationHooks& animationHooks();

// Fills the world hooks that the objects call into animation and drawing with: the animating list
// and the picking of the object under a view point. Called by DrawManager::startup.
void InstallMobileAnimationHooks();
