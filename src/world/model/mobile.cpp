// CMobile and CPlayerMobile: the mobile's draw-list rules, its destructor cascade, animation and
// death state, step sounds, notoriety and personal light, and the player's walk keys.
#include "world/model/objects.h"

#include "appstate/app.h"
#include "audio/sound.h"
#include "base/lifecycle.h"
#include "config/config.h"
#include "gfx/graphic_manager.h"
#include "world/model/drawmanager.h"
#include "world/model/geometry.h"
#include "world/model/objectmanager.h"
#include "world/model/world_hooks.h"

namespace {
constexpr const char* kMobileMismatch =
    "CMobile::RemoveFromDrawList(): code would have asserted because "
    "'DrawMapThingie::table[locY][locX] == this' evaluates to 0\n";
}  // namespace

// ---- CMobile

CMobile::CMobile() : CContainerObj(0, 0, 0, true) { InitMobile(); }

CMobile::CMobile(uint32_t serialValue, int body, int increment) : CContainerObj(serialValue, body, increment, true)
{
    InitMobile();
}

void CMobile::InitMobile()
{
    // A slot of -1 means the mobile is in no animation list; StartAnimationList returns early on
    // any other slot, so it has to be set before the first animation.
    animSlot = -1;
    lastMoveTime = theApp().frameTick();
    // Every constructor files the mobile here and counts it; the destructor undoes both at its
    // end.
    CObjectManager::mobileList.pushFront(this);
    ++CObjectManager::mobileCount;
}

// The teardown runs from the outside in: lists, effects and the trade let go of the mobile while
// its serial, position and equipment are still intact, and the equipment is released after that.
CMobile::~CMobile()
{
    AnnounceGone();
    // Passes true so that the entry goes without a release of the mobile, which is already being
    // destroyed.
    CObjectManager::RemoveDeathEntry(serial, serial, true);
    if (inList) RemoveFromDrawList();
    // LeaveAnimationList, once installed here, empties the mobile's slot, so an update walking the
    // list does not meet a dead pointer.
    if (!shutdownSequenceStarted && worldHooks().removeFromAnimationList) worldHooks().removeFromAnimationList(*this);
    animating = 0;
    if (worldHooks().deleteEffectsOf) worldHooks().deleteEffectsOf(*this);
    attachedEffects = nullptr;
    if (tradeGump) {
        if (worldHooks().cancelTrade) worldHooks().cancelTrade(*this);
        tradeGump = nullptr;
    }
    // A player following this mobile stops, since the serial it follows is about to name nothing.
    if (CPlayerMobile* p = CObjectManager::player; p && p != this && p->following && p->followSerial == serial) {
        p->following = 0;
        p->followSerial = 0;
    }
    if (!detached) RemoveFromWorld();
    // The item is copied out first because its release may empty the slot itself; the slot is
    // cleared here only if it still holds that item.
    for (CDynamicObj*& slot : layers) {
        CDynamicObj* item = slot;
        if (!item) continue;
        item->Release();
        if (slot == item) slot = nullptr;
    }
    CObjectManager::mobileList.unlink(this);
    if (CObjectManager::mobileCount > 0) --CObjectManager::mobileCount;
}

void CMobile::SetLook(int body, uint16_t hueValue)
{
    const uint16_t oldBody = graphic, oldHue = hue;
    SetGraphic(body);
    hue = hueValue;
    // Compares the stored graphic, not the argument, so setting the same look again redraws no
    // paperdoll.
    if ((graphic != oldBody || hue != oldHue) && worldHooks().redrawPaperdolls) worldHooks().redrawPaperdolls(*this);
}

void CMobile::GroundPoint(int32_t& sx, int32_t& gy) const
{
    CContainerObj::GroundPoint(sx, gy);
    sx -= pixelOffsetX;
    gy -= pixelOffsetY;
}

// While a step is shown the mobile is filed in the cell it is moving out of or into, whichever is
// painted later.
void CMobile::DrawCell(int& cellX, int& cellY) const
{
    cellX = locX;
    cellY = locY;
    // Example: a step in direction 7 that has put the mobile at (100, 50) files it at (101, 51)
    // until no step frames are left. Directions 2, 3 and 4 keep the mobile's own cell.
    if (stepFramesLeft == 0) return;
    switch (Direction()) {
    case 0:
    case 1: cellY += 1; break;
    case 5:
    case 6: cellX += 1; break;
    case 7:
        cellX += 1;
        cellY += 1;
        break;
    default: break;
    }
}

void CMobile::AddToDrawList()
{
    // Refiling starts with a removal, so a mobile is never inserted twice.
    if (inList) RemoveFromDrawList();
    int cx = 0, cy = 0;
    DrawCell(cx, cy);
    InsertSprite(cx, cy, graphic < 400);
    // The sound is asked for at each filing, which is how a new frame, shown by taking the mobile
    // out and putting it back, gets its footstep.
    PlayStepSound();
}

// The cell is worked out again, not remembered. Position, direction and step frames must therefore
// still be what they were at insertion: take the mobile out first, then change them, then add it
// back.
void CMobile::RemoveFromDrawList()
{
    if (!inList) return;
    int cx = 0, cy = 0;
    DrawCell(cx, cy);
    RemoveSprite(cx, cy, kMobileMismatch);
}

int CMobile::GetArt() const
{
    // Pairs of body and art number; body 200 gives 24863, and a body outside the table gives -1.
    static const int kFigurines[][2] = {{5, 24861},   {6, 24858},   {200, 24863}, {201, 24859}, {204, 24868},
                                        {205, 24869}, {211, 24856}, {212, 24862}, {214, 24857}, {217, 24860},
                                        {225, 24866}, {226, 24864}, {228, 24865}, {238, 24867}, {291, 24870},
                                        {292, 24871}};
    for (const auto& f : kFigurines)
        if (f[0] == graphic) return f[1];
    return -1;
}

void CMobile::WalkState(int& frameCounter, bool& isRunning) const
{
    frameCounter = walkFrame;
    isRunning = running != 0;
}

int CMobile::StepSoundId() const
{
    // Silent cases: bodies outside 400-999, ghosts, and mobiles that stand still or are hidden.
    if (graphic < 400 || graphic > 999 || IsGhost() || standing || (statusFlags & StatusFlag::Hidden)) return 0;
    int action = 0, frame = 0;
    if (animating) {
        action = ExplicitAction() & 0x7F;
        frame = animFrame;
    } else {
        int counter = 0;
        bool run = false;
        WalkState(counter, run);
        int frames = 10;
        if (layers[kMountLayer]) {
            action = run ? 24 : 23;
            frames = 5;
        } else {
            bool torch = IsPlayer() && layers[1] && layers[1]->IsLightSource();
            action = torch ? (run ? 6 : 2) : (run ? 4 : 0);
        }
        // The same wrap as in ChooseAnimation, so that the sound falls on the frame being drawn:
        // on foot a counter of 15 gives 15 % 9 = 6, which is sound 300.
        frame = counter % (frames - 1);
        // The remainder of a negative counter is negative in C++; -1 becomes 8 on foot and 3 when
        // mounted.
        if (frame < 0) frame += frames - 1;
    }
    if ((action >= 0 && action <= 7) || action == 23) return frame == 1 ? 299 : frame == 6 ? 300 : 0;
    if (action == 24) return frame == 1 ? 297 : frame == 3 ? 298 : 0;
    return 0;
}

void CMobile::PlayStepSound()
{
    if (!config().Footsteps) return;
    int sound = StepSoundId();
    if (sound == 0) return;
    if (SoundManager* s = soundManager()) s->PlaySound3D(sound, locX, locY, 1.0f, false, 0, true);
}

void CMobile::Animate(int action, int frameCount, int delay, int repeatCount, bool backward, bool reverseAtEnd)
{
    // A hook that returns true has taken over the call, and nothing of the mobile is changed.
    if (worldHooks().recordAnimate &&
        worldHooks().recordAnimate(*this, action, frameCount, delay, repeatCount, backward, reverseAtEnd))
        return;
    lastMoveTime = theApp().frameTick();
    bool listed = inList != 0;
    // Taken out before the fields change and put back once they are all set, so the list never
    // holds a half-changed animation.
    RemoveFromDrawList();
    animAction = static_cast<int16_t>(action);
    animFrameCount = static_cast<int16_t>(frameCount);
    animDelay = static_cast<int16_t>(delay);
    animRepeatCount = static_cast<int16_t>(repeatCount);
    animBackward = backward ? 1 : 0;
    animReverseAtEnd = reverseAtEnd ? 1 : 0;
    animDelayCounter = 0;
    animating = 1;
    // Backward play starts at the far end of both counters: 5 frames played 2 times start at frame
    // 4 with repeat counter 1, and StepAnimation counts both down to 0.
    animFrame = static_cast<int16_t>(backward ? frameCount - 1 : 0);
    animRepeatCounter = static_cast<int16_t>(backward ? repeatCount - 1 : 0);
    if (worldHooks().addToAnimationList) worldHooks().addToAnimationList(*this);
    // Only a mobile that was shown goes back into the draw list; one held in a container stays out.
    if (listed) AddToDrawList();
}

// Only clears the flag and leaves the animation list. The free StopAnimation(m, keep) also refiles
// the mobile, finishes its sequence and ends a death.
void CMobile::StopAnimation()
{
    if (!animating) return;
    animating = 0;
    if (worldHooks().removeFromAnimationList) worldHooks().removeFromAnimationList(*this);
}

void CMobile::Die(uint32_t corpseSerial, int fallKind)
{
    // The dead bit goes in before the death entry is made, because the entry is later removed
    // under the changed serial.
    SetSerial(serial | kDeadSerialBit);
    if (corpseSerial) CObjectManager::AddDeathEntry(corpseSerial, serial, Direction(), fallKind);
    // The actions carry bit 0x80, by which StopAnimation knows a dying mobile; the drawing strips
    // it. For body 400 with fallKind 0, 150 is played as action 22.
    int action = 0, frames = 5;
    if (graphic < 150) {
        action = fallKind == 0 ? 131 : 130;
    } else if (graphic < 200) {
        action = 136;
        frames = 15;
    } else if (graphic < 400) {
        action = fallKind == 0 ? 140 : 136;
    } else {
        action = fallKind == 0 ? 150 : 149;
    }
    Animate(action, frames, 0, 1, false, false);
}

int CMobile::GetNotoriety() const
{
    // Values of 100 and above are folded back, 107 to 7, and leave a global mark that one was
    // seen.
    if (notoriety >= 100) g_notorietyAbove100Seen = true;
    return notoriety % 100;
}

void CMobile::SetNotoriety(int value)
{
    notoriety = value;
    Invalidate();
}

bool CMobile::IsNotInnocent() const { return GetNotoriety() != 1; }

bool CMobile::IsNotHostile() const
{
    int n = GetNotoriety();
    return n < 4 || n > 6;
}

void CMobile::SetPersonalLight(int level)
{
    if (!IsPlayer()) return;
    if (level != personalLight && !detached && !container) {
        // The hook gets the difference, so it must run before the new level is stored: going from
        // 5 to 8 passes 3. While the player is detached or in a container, the level is stored
        // without any redraw.
        if (worldHooks().adjustGlobalLight) worldHooks().adjustGlobalLight(level - personalLight);
        if (worldHooks().refreshRadar) worldHooks().refreshRadar();
        DrawManager::InvalidateAll();
    }
    personalLight = level;
}

int CMobile::MovesPerTile() const
{
    // "animinfo.mul"'s speeds; bodies outside the table take the defaults, walk 4 and run 2.
    AnimSpeed speeds = GraphicManager::AnimSpeedTable(graphic);
    int walk = speeds.walk, run = speeds.run;
    // Integer division first: a fall height of 25 gives 25 / 11 * 2 = 4, added to the walk speed.
    if (falling) return walk + fallHeight / 11 * 2;
    return running ? run : walk;
}

void CMobile::InvalidateLights() const
{
    if (!inList) return;
    // The mount layer is the last one looked at; items on higher layers are not considered.
    for (int i = 0; i <= kMountLayer; ++i) {
        const CDynamicObj* item = layers[i];
        if (item && item->IsLightSource() && worldHooks().invalidateLightArea)
            worldHooks().invalidateLightArea(*item);
    }
    if (IsPlayer() && worldHooks().dirtyTransparencyCircle) worldHooks().dirtyTransparencyCircle();
}

// ---- CPlayerMobile

CPlayerMobile::CPlayerMobile(uint32_t serialValue, int body, int increment)
{
    // The default CMobile constructor has already filed the object in the mobile list, so serial
    // and body are filled in afterwards.
    SetSerial(serialValue);
    SetGraphic(body);
    graphicIncrement = static_cast<int8_t>(increment);
}

// Must leave the draw list here: in the CMobile destructor calls resolve to CMobile's own
// DrawCell, which can name another cell than the one the player was filed in.
CPlayerMobile::~CPlayerMobile()
{
    AnnounceGone();
    if (inList) RemoveFromDrawList();
    if (CObjectManager::player == this) CObjectManager::player = nullptr;
}

void CPlayerMobile::GroundPoint(int32_t& sx, int32_t& gy) const
{
    // At the draw height, from which the view scroll is computed (UpdateDrawZ): on a slope or a
    // stair the z changes when the step ends, the draw height earlier, and a picture drawn at the
    // z would stand a step's rise off its place whenever the two differ.
    WorldPixel g = worldPixel(locX, locY, drawZ);
    sx = g.x + 1;
    gy = g.y + 20;
    int32_t dx = 0, dy = 0;
    if (worldHooks().playerStepOffset) worldHooks().playerStepOffset(dx, dy);
    sx += dx;
    gy += dy;
}

void CPlayerMobile::DrawCell(int& cellX, int& cellY) const
{
    cellX = locX;
    cellY = locY;
    // The player's offsets lie on the opposite directions from CMobile's: a step in direction 3
    // from (100, 50) files it at (101, 51). Without the hook, or with no step frames, its own cell
    // is used.
    if (!worldHooks().playerStepFrames || worldHooks().playerStepFrames() == 0) return;
    switch (Direction()) {
    case 1:
    case 2: cellX += 1; break;
    case 3:
        cellX += 1;
        cellY += 1;
        break;
    case 4:
    case 5: cellY += 1; break;
    default: break;
    }
}

void CPlayerMobile::WalkState(int& frameCounter, bool& isRunning) const
{
    CMobile::WalkState(frameCounter, isRunning);
    // The hook receives the values just read by reference and may replace them.
    if (worldHooks().playerWalkState) worldHooks().playerWalkState(frameCounter, isRunning);
}

// Highlight colours depend on the player, so every mobile is redrawn.
void CPlayerMobile::SetNotoriety(int value)
{
    notoriety = value;
    // The player is in this list too, so it needs no call of its own.
    for (CMobile* m = CObjectManager::mobileList.head; m; m = m->mobileLinks.next) m->Invalidate();
}

// Zero marks an empty slot, so a key of 0 cannot be queued. With all slots taken the key is
// dropped and kWalkKeySlots, one past the last index, is returned.
int CPlayerMobile::AddWalkKey(uint32_t key)
{
    for (int i = 0; i < kWalkKeySlots; ++i) {
        if (walkKeys[i] == 0) {
            walkKeys[i] = key;
            return i;
        }
    }
    return kWalkKeySlots;
}

// An index out of range stores nothing, and the index comes back unchanged either way.
int CPlayerMobile::SetWalkKey(uint32_t key, int index)
{
    if (index >= 0 && index < kWalkKeySlots) walkKeys[index] = key;
    return index;
}

// Takes the key in the lowest filled slot and empties it, so each key is handed out once; 0 means
// there is none.
uint32_t CPlayerMobile::TakeWalkKey()
{
    for (uint32_t& slot : walkKeys) {
        if (slot != 0) {
            uint32_t key = slot;
            slot = 0;
            return key;
        }
    }
    return 0;
}
