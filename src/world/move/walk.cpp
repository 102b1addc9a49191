/*
 * Turns movement input into queued steps, reports them to the server and plays them on screen.
 * SendStep lets CheckStep test a step against the position predicted after the queue, appends an
 * entry and sends the request; OnStepAck later matches the answer by sequence number and advances
 * the confirmed map position. Independently, Update animates one entry at a time and moves the
 * player's own coordinates. An entry leaves the queue once it is both acknowledged and animated,
 * in either order, and the first s.animated entries are those shown but still unanswered. An
 * answer that does not fit discards the queue and blocks new steps until a reset. The UpdateDrawZ
 * methods at the end derive draw heights, and the player's also sets the view scroll.
 */
#include "world/move/walk.h"

#include "appstate/app.h"
#include "audio/sound.h"
#include "base/report.h"
#include "gfx/graphic_manager.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/keys.h"
#include "world/model/drawitem.h"
#include "world/model/drawmanager.h"
#include "world/model/mapmanager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"
#include "world/model/world_hooks.h"
#include "world/move/pathfind.h"
#include "world/move/standing.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace Walk {
const int kTileVectors[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
// Pixels the view travels over a whole step, derived from the tile vector as ((dx - dy) * 22, (dx
// + dy) * 22): direction 2, tile (1, 0), gives (22, 22). The two tables must stay in the same
// order.
const int kScreenVectors[8][2] = {{22, -22}, {44, 0}, {22, 22}, {0, 44}, {-22, 22}, {-44, 0}, {-22, -22}, {0, -44}};
}  // namespace Walk

WalkHooks& walkHooks()
{
    static WalkHooks hooks;
    return hooks;
}

namespace {

using Walk::kTileVectors;

Walk::State g_state;

constexpr int kBankLayer = 29;
// Five pairs: Update draws the pair at random and the lowest bit of the body graphic picks the
// half. A draw of 3 with an odd body gives index 7, sound 334.
constexpr int kFallSounds[10] = {340, 331, 341, 332, 342, 333, 343, 334, 344, 335};

uint32_t nowTick() { return platform::clock().ticks(); }
int64_t nowSecond() { return platform::clock().wallSeconds(); }

bool haveConnection()
{
    const WalkHooks& h = walkHooks();
    if (h.connected) return h.connected();
    // A connection object that is not connected takes the request but no server answers it.
    const CClientSock* sock = currentConnection();
    return sock && sock->isConnected();
}

bool sendMessage(PacketBuffer& message)
{
    const WalkHooks& h = walkHooks();
    if (h.send) return h.send(message);
    CClientSock* sock = currentConnection();
    return sock && sock->SendPacket(message);
}

// Counting goes from 255 to 1, so 0 is not reached again by counting, just by a reset.
void advanceSequence(Walk::State& s) { s.nextSequence = s.nextSequence == 255 ? 1 : static_cast<uint8_t>(s.nextSequence + 1); }

// The facing the player will have once every queued step has played. A new request is compared
// with this, not with the facing now on screen.
int facingAfterQueue(const Walk::State& s, const CPlayerMobile& p)
{
    return s.queued > 0 ? s.queue[s.queued - 1].direction : p.Direction();
}

bool runFromMouse()
{
    const WalkHooks& h = walkHooks();
    return h.mouseOutsideWalkRadius && h.mouseOutsideWalkRadius();
}

// Step 4 of a request: the entry at the end of the queue.
StepQueueEntry& appendEntry(Walk::State& s, const CPlayerMobile& p, int direction, int newZ, bool running)
{
    // The caller must have made sure that queued is below kQueueSize; there is no check here.
    StepQueueEntry& e = s.queue[s.queued];
    e = StepQueueEntry{};
    e.sequence = s.nextSequence;
    e.running = running ? 1 : 0;
    // Must be read before queued is raised, or the new entry would be taken for its own
    // predecessor.
    e.previousFacing = static_cast<uint8_t>(facingAfterQueue(s, p));
    e.sendTick = nowTick();
    e.newZ = static_cast<int8_t>(std::clamp(newZ, -128, 127));
    e.direction = static_cast<uint8_t>(direction & 7);
    // A drop of 11 or more is a fall: from 20 down to 9 falls, down to 10 does not.
    e.falling = e.IsMove() && p.locZ - newZ >= 11 ? 1 : 0;
    ++s.queued;
    return e;
}

void sendResyncRequest(Walk::State& s)
{
    if (s.resyncSent) return;
    PacketStorage<kMoveResyncLength> message;
    BuildMoveResync(message);
    sendMessage(message);
    s.resyncSent = true;
}

// The queue is thrown away; the client waits for the server's correction.
void resynchronise(Walk::State& s)
{
    sendResyncRequest(s);
    // While this is set SendStep and ForceStep refuse; Reset and ResetWalkState clear it.
    s.resyncing = true;
    s.queued = s.animated = 0;
}

// Leaves s.animated alone. The caller lowers it when the removed entry was among those already
// shown.
void removeEntry(Walk::State& s, int index)
{
    for (int i = index + 1; i < s.queued; ++i) s.queue[i - 1] = s.queue[i];
    --s.queued;
}

// From step 3 of an acknowledgement: the round trip, the confirmed position, the entry's fate.
void acknowledgeEntry(Walk::State& s, int index)
{
    StepQueueEntry& e = s.queue[index];
    // Unsigned subtraction stays right when the tick counter rolls over.
    uint32_t elapsed = nowTick() - e.sendTick;
    // Each new sample weighs half: 100 followed by 200 gives 150. Samples of a minute or more are
    // ignored.
    if (elapsed < 60000) s.roundTrip = (s.roundTrip + elapsed) / 2;
    // The confirmed map position moves on the acknowledgement, not when the step is shown; a turn
    // moves nothing.
    if (e.IsMove()) MapManager::MoveBy(kTileVectors[e.direction][0], kTileVectors[e.direction][1], e.newZ);
    // Not shown yet: the entry stays, marked, so that Update can still animate it and then remove
    // it.
    if (index >= s.animated) {
        e.acknowledged = 1;
        return;
    }
    // Shown entries still in the queue are all unanswered, so a proper answer concerns the oldest
    // one.
    if (index == 0) {
        removeEntry(s, 0);
        --s.animated;
        return;
    }
    // An older shown step was skipped. With 5 and 6 both shown and unanswered, an answer for 6
    // ends up here.
    resynchronise(s);
}

void deleteContentsGump(CContainerObj& container)
{
    if (container.contentsGump && worldHooks().deleteGump) worldHooks().deleteGump(container.contentsGump);
}

// The bank box closes with any step; so does every container window whose container fell out of reach.
void closeLeftContainers()
{
    Walk::CloseBankBox();
    // Gathered first: closing a window releases its container's contents, which may be any of the
    // list's next objects.
    std::vector<uint32_t> left;
    for (CDynamicObj* o = CObjectManager::dynamicList.head; o; o = o->dynLinks.next)
        if (o->IsContainer() && !o->IsMobile() && static_cast<CContainerObj*>(o)->contentsGump && !o->IsInReach())
            left.push_back(o->serial);
    // Each serial is looked up again because closing one window may have removed an object
    // gathered before it.
    for (uint32_t serial : left) {
        CDynamicObj* o = CObjectManager::FindObject(serial);
        if (o && o->IsContainer()) deleteContentsGump(*static_cast<CContainerObj*>(o));
    }
}

void endFollow(CPlayerMobile& p)
{
    if (!p.following) return;
    p.following = 0;
    p.AddText("Stopped following.", 0, 3, nullptr, 0);
}

// Also true for an empty queue.
bool queueAnimated(const Walk::State& s) { return s.animated == s.queued; }

// The stair piece or standing object whose top is at the reference height, for the draw height of
// a mobile in phase k of a step toward r.
enum class Footing { None, Object, Stair };
// The first object in the cell whose top is exactly z decides. height is written only when a
// footing is found, so callers set their default beforehand.
Footing footingAt(int x, int y, int z, int k, int r, int& height)
{
    for (CDrawItem* p = DrawMapThingie::table[y & 63][x & 63]; p; p = p->nextDraw) {
        if (p->IsLand() || !p->IsObject() || !Walk::SameTile(p->locX, p->locY, x, y)) continue;
        if (p->GetTopZ() != z) continue;
        uint32_t flags = p->GetTileFlags();
        if (!(flags & TileFlag::StairLike)) {
            height = z;
            return Footing::Object;
        }
        int zb = p->locZ, h = static_cast<const CObj*>(p)->GetHeight();
        uint32_t o = flags & 0xC0000000u;
        // The two top flag bits say how far to turn r, so that afterwards 0, 1 and 7 climb the
        // stair and 3, 4 and 5 descend it; 2 and 6 cross it at half height. With 0x40000000 and r
        // 2 the result is 0, a climb: for base 0 and height 10, phase 1 gives 8 and phase 2 gives
        // 10.
        int turned = o == 0 ? r : o == 0x40000000u ? (r - 2) & 7 : o == 0x80000000u ? (r + 2) & 7 : (r - 4) & 7;
        bool up = turned == 0 || turned == 1 || turned == 7, down = turned == 3 || turned == 4 || turned == 5;
        if (up && k == 1) height = zb + h - (h >> 2);
        else if (up && k == 2) height = zb + h;
        else if (down && k == 1) height = zb + (h >> 2);
        else if (down && k == 2) height = zb;
        else height = zb + (h >> 1);
        return Footing::Stair;
    }
    return Footing::None;
}

}  // namespace

namespace Walk {

State& state() { return g_state; }

void CloseBankBox()
{
    CPlayerMobile* p = CObjectManager::player;
    if (!p) return;
    if (CDynamicObj* bank = p->layers[kBankLayer]; bank && bank->IsContainer())
        deleteContentsGump(*static_cast<CContainerObj*>(bank));
}

// True when there is something to queue, a move or a mere turn. direction can come back changed,
// since a blocked diagonal slides along a free side, so callers must use the returned value.
// Without the terrain check only a turn is possible and newZ is left alone.
bool CheckStep(int& direction, int& newZ, bool checkTerrain)
{
    State& s = g_state;
    const CPlayerMobile* p = CObjectManager::player;
    if (!p) return false;
    int d = direction & 7;
    const int facing = facingAfterQueue(s, *p);
    if (!checkTerrain) return d != facing;

    int x = 0, y = 0, z = 0;
    // Tested from where the queue will lead, not from where the player is drawn; otherwise a
    // second step queued during the first would be checked on the wrong tile.
    PredictedPosition(x, y, z);
    newZ = z;
    const bool wraps = x < MapManager::kWrapWidth;
    auto neighbour = [&](int dir, int& nx, int& ny) {
        nx = x + kTileVectors[dir][0];
        ny = y + kTileVectors[dir][1];
        if (wraps) {
            // The remainder of a negative number is negative in C++, so the width is added and the
            // remainder taken again: -1 becomes 5119 for a width of 5120.
            nx = ((nx % MapManager::kWrapWidth) + MapManager::kWrapWidth) % MapManager::kWrapWidth;
            ny = ((ny % MapManager::kWrapHeight) + MapManager::kWrapHeight) % MapManager::kWrapHeight;
        }
    };
    int nx = 0, ny = 0, standZ = 0;
    if ((d & 1) == 0) {
        neighbour(d, nx, ny);
        if (CanStandAt(nx, ny, z, d, standZ)) {
            newZ = standZ;
            return true;
        }
        // The way is blocked, but turning toward it still counts as a step; newZ then stays at the
        // predicted height.
        return d != facing;
    }
    const int left = (d - 1) & 7, right = (d + 1) & 7;
    int diagonalZ = 0, leftZ = 0, rightZ = 0;
    neighbour(d, nx, ny);
    bool diagonal = CanStandAt(nx, ny, z, d, diagonalZ);
    neighbour(left, nx, ny);
    bool leftOk = CanStandAt(nx, ny, z, left, leftZ);
    neighbour(right, nx, ny);
    bool rightOk = CanStandAt(nx, ny, z, right, rightZ);
    // A diagonal needs both neighbouring straight tiles free as well, so the player cannot cut a
    // corner.
    if (diagonal && leftOk && rightOk) {
        newZ = diagonalZ;
        return true;
    }
    // The right side is preferred. For direction 1 with the left tile blocked and the right one
    // free, the step becomes direction 2 even if the diagonal tile itself is free.
    if (rightOk) {
        direction = right;
        newZ = rightZ;
        return true;
    }
    if (leftOk) {
        direction = left;
        newZ = leftZ;
        return true;
    }
    return d != facing;
}

void PredictedPosition(int& x, int& y, int& z)
{
    const State& s = g_state;
    x = MapManager::mapX;
    y = MapManager::mapY;
    z = MapManager::mapZ;
    for (int i = 0; i < s.queued; ++i) {
        const StepQueueEntry& e = s.queue[i];
        // Acknowledged moves are already part of the map position through MoveBy and would count
        // twice. With mapX 100, one acknowledged and one open step east, x is 101.
        if (e.acknowledged || !e.IsMove()) continue;
        x += kTileVectors[e.direction][0];
        y += kTileVectors[e.direction][1];
        z = e.newZ;
    }
}

StepResult SendStep(int screenDirection, int run, bool checkTerrain)
{
    State& s = g_state;
    // Stamped even when the step is then refused, so an attempt also restarts the wait in
    // CanTurnForCombat.
    s.lastStepSecond = nowSecond();
    CPlayerMobile* p = CObjectManager::player;
    if (s.resyncing || !p) return StepResult::Busy;
    // Screen directions run one ahead of tile directions: screen 0, straight up, becomes 7, the
    // tile vector (-1, -1).
    int d = (screenDirection - 1) & 7;
    if (s.queued >= kQueueSize || !haveConnection()) return StepResult::Busy;
    int newZ = p->locZ;
    // d and newZ may be changed here, so the entry and the message are built from them only
    // afterwards.
    if (!CheckStep(d, newZ, checkTerrain)) return StepResult::Blocked;

    // -1 leaves the choice to the mouse distance; 0 walks and other values run.
    bool running = run == -1 ? runFromMouse() : run != 0;
    StepQueueEntry& e = appendEntry(s, *p, d, newZ, running);
    uint8_t directionByte = static_cast<uint8_t>(e.direction | (e.running ? 0x80 : 0));
    PacketStorage<kMoveRequestLength> message;
    BuildMoveRequest(message, directionByte, e.sequence, p->TakeWalkKey());
    sendMessage(message);
    // Counts requests without an answer. ForceStep does not raise it, as it sends none.
    ++s.outstanding;
    advanceSequence(s);
    closeLeftContainers();
    return StepResult::Queued;
}

void KeyStep(int screenDirection, int64_t keyFlags)
{
    CPlayerMobile* p = CObjectManager::player;
    if (!p) return;
    endFollow(*p);
    bool run = (platform::modifierState() & platform::ModCtrl) != 0;
    // Bit 30 of a Windows key message marks auto-repeat. A held key waits until everything queued
    // has been shown, while a fresh press may queue a step ahead.
    if ((keyFlags & (int64_t{1} << 30)) && (g_state.resyncing || !queueAnimated(g_state))) return;
    SendStep(screenDirection, run ? 1 : 0, true);
}

void MouseStep(int screenDirection, int run)
{
    CPlayerMobile* p = CObjectManager::player;
    if (!p) return;
    endFollow(*p);
    // The mouse never queues ahead: the next step waits until the queue has been played.
    if (g_state.resyncing || !queueAnimated(g_state)) return;
    SendStep(screenDirection, run, true);
}

// Screen directions run clockwise from 0 at Up, matching the keypad layout. False leaves the key
// to other handlers; true is returned even if the step was refused.
bool OnWalkKey(uint32_t virtualKey, int64_t keyData)
{
    namespace vk = platform::vk;
    int screen = -1;
    switch (virtualKey) {
    case vk::Prior: screen = 1; break;
    case vk::Next: screen = 3; break;
    case vk::End: screen = 5; break;
    case vk::Home: screen = 7; break;
    case vk::Left: screen = 6; break;
    case vk::Up: screen = 0; break;
    case vk::Right: screen = 2; break;
    case vk::Down: screen = 4; break;
    default: return false;
    }
    KeyStep(screen, keyData);
    return true;
}

void OnStepAck(int sequence)
{
    State& s = g_state;
    // Lowered for each answer, even one that matches no entry, but not below zero.
    if (s.outstanding > 0) --s.outstanding;
    // An entry already acknowledged (kept until it is animated) is never matched again: a repeated
    // acknowledgement matches nothing and resynchronises, as an unknown one does.
    for (int i = 0; i < s.queued; ++i) {
        if (s.queue[i].sequence == static_cast<uint8_t>(sequence) && !s.queue[i].acknowledged) {
            acknowledgeEntry(s, i);
            return;
        }
    }
    resynchronise(s);
}

void Reset(int sequence, int x, int y, int z)
{
    State& s = g_state;
    s.outstanding = 0;
    CPlayerMobile* p = CObjectManager::player;
    // Taken out before the frame counter and coordinates change, because the draw-list cell
    // depends on them.
    if (p && p->inList) p->RemoveFromDrawList();
    s.frameCounter = 0;
    s.nextSequence = 0;
    s.queued = s.animated = 0;
    s.offsetX = s.offsetY = 0;
    s.resyncing = false;
    if (!p) return;
    // With -1 the player returns to the confirmed map position and keeps its height. Any other
    // value puts both the map and the player at the given coordinates.
    if (sequence == -1) {
        p->locX = static_cast<int16_t>(MapManager::mapX);
        p->locY = static_cast<int16_t>(MapManager::mapY);
    } else {
        MapManager::SetPosition(x, y, z, MapManager::area);
        p->locX = static_cast<int16_t>(x);
        p->locY = static_cast<int16_t>(y);
        p->locZ = static_cast<int16_t>(z);
    }
    // The draw height first: the player's picture is filed at it.
    p->UpdateDrawZ();
    if (!p->detached) p->AddToDrawList();
    DrawManager::InvalidateAll();
    DrawManager::UpdateRoof();
}

void ForceStep(int direction)
{
    State& s = g_state;
    s.lastStepSecond = nowSecond();
    CPlayerMobile* p = CObjectManager::player;
    if (s.resyncing || !p) return;
    if (s.queued >= kQueueSize) resynchronise(s);
    if (!haveConnection()) return;
    int d = direction & 7, newZ = p->locZ;
    if (!CheckStep(d, newZ, true)) return;
    appendEntry(s, *p, d, newZ, runFromMouse());
    advanceSequence(s);
    // Acknowledged on the spot, with no message sent. The new entry has not been shown yet, so
    // this moves the map position and leaves the entry for Update to animate.
    acknowledgeEntry(s, s.queued - 1);
}

void MovePlayer(int direction) { ForceStep(direction & 7); }

void SetWaitForAck(bool on) { g_state.waitForAck = on; }

int FramesPerTile()
{
    const State& s = g_state;
    const CPlayerMobile* p = CObjectManager::player;
    if (!p) return 1;
    // Bodies outside the speed table take the defaults; a speed of 0 or 1 (halved when mounted)
    // would never end a step or divide by zero, so a step takes at least one update.
    AnimSpeed speeds = GraphicManager::AnimSpeedTable(p->graphic);
    int n = 0;
    // The mount is tested first, so a mounted fall gets no extra time. On foot each full 11 units
    // add two updates: a drop of 25 adds 4.
    if (p->layers[kMountLayer]) n = (s.runningState ? speeds.run : speeds.walk) / 2;
    else if (s.falling) n = speeds.walk + (s.fallStartZ - s.fallTargetZ) / 11 * 2;
    else n = s.runningState ? speeds.run : speeds.walk;
    return std::max(n, 1);
}

void SetStepOffsets(int direction, int frame)
{
    State& s = g_state;
    int n = FramesPerTile();
    const int* v = kScreenVectors[direction & 7];
    // Multiplying before dividing keeps the fraction: direction 1, frame 1 of 4 gives 44 * 1 / 4 =
    // 11 pixels.
    s.offsetX = v[0] * frame / n;
    s.offsetY = v[1] * frame / n;
}

void Update()
{
    State& s = g_state;
    CPlayerMobile* p = CObjectManager::player;
    if (!p || GraphicManager::deathFadeStep() != 0) return;

    // 1. The fall of the step that waits to be animated.
    if (s.animated < s.queued && s.queue[s.animated].falling) {
        s.falling = true;
        s.fallStartZ = p->locZ;
        s.fallTargetZ = s.queue[s.animated].newZ;
    } else {
        s.falling = false;
    }

    // 2. The idle marker follows the queue.
    if (p->inList) {
        // The standing mark is changed while the player is out of the draw list, then the player
        // is filed again.
        if (s.queued == 0 && !p->standing) {
            p->RemoveFromDrawList();
            p->standing = 1;
            s.walkAnimFrame = 3;
            p->AddToDrawList();
        } else if (s.queued > 0 && p->standing) {
            p->RemoveFromDrawList();
            p->standing = 0;
            p->AddToDrawList();
        }
    }

    // 3. Something to animate?
    const int oldX = p->locX, oldY = p->locY, oldZ = p->locZ;
    if (s.animated >= s.queued) return;
    // In this mode a step is not shown until the server has accepted it.
    if (s.waitForAck && !s.queue[s.animated].acknowledged) return;

    // 4-5. Out of the draw list while the step moves on (its cell depends on the frame counter).
    p->StopAnimation();
    p->Invalidate();
    p->RemoveFromDrawList();
    p->lastMoveTime = theApp().frameTick();
    ++s.walkAnimFrame;
    ++s.frameCounter;
    const int32_t oldScrollX = DrawManager::scrollX, oldScrollY = DrawManager::scrollY;

    // 6-7.
    const StepQueueEntry e = s.queue[s.animated];
    const int d = e.direction;
    const int n = FramesPerTile();
    // A turn finishes in a single update; a move finishes on update n, when the player takes its
    // new tile.
    if (s.frameCounter >= n || !e.IsMove()) {
        if (s.falling) {
            if (!p->IsGhost() && s.fallStartZ - s.fallTargetZ >= 22) {
                p->AddText("ouch!", theApp().speechHue, theApp().speechFont, nullptr, 0);
                if (SoundManager* sound = soundManager())
                    sound->PlaySimple(kFallSounds[CApp::Random(5) * 2 + (p->graphic & 1)], 0, 0);
            }
            s.falling = false;
        }
        s.frameCounter = 0;
        // Taken over only as the entry ends, so FramesPerTile times a step by the pace of the
        // entry finished before it.
        s.runningState = e.running != 0;
        p->lightByte = static_cast<uint8_t>(d);
        if (e.IsMove()) {
            p->locX = static_cast<int16_t>(p->locX + kTileVectors[d][0]);
            p->locY = static_cast<int16_t>(p->locY + kTileVectors[d][1]);
            p->locZ = e.newZ;
        }
        // Removing the entry slides the next one into this index, so animated stays put. Otherwise
        // the index moves past it and the entry waits for OnStepAck.
        if (e.acknowledged) removeEntry(s, s.animated);
        else ++s.animated;
    }

    // 8.
    SetStepOffsets(d, s.frameCounter);
    p->UpdateDrawZ();

    // 9. The view follows the player.
    int dx = oldScrollX - DrawManager::scrollX, dy = oldScrollY - DrawManager::scrollY;
    const WalkHooks& h = walkHooks();
    if (h.viewScrolled) h.viewScrolled(dx, dy);
    if (dx != 0 || dy != 0) {
        // A shift smaller than the window can reuse the picture already drawn; a larger one needs
        // a full redraw.
        if (std::abs(dx) < GraphicManager::getGameplayWindowPixelWidth() &&
            std::abs(dy) < GraphicManager::getGameplayWindowHalfHeight())
            DrawManager::ScrollView(dx, dy);
        else
            DrawManager::InvalidateAll();
        if (h.layoutBarks) h.layoutBarks();
    }

    // 10.
    if (!p->detached) p->AddToDrawList();
    if (p->locX != oldX || p->locY != oldY || p->locZ != oldZ) DrawManager::UpdateRoof();
}

void ResetWalkState()
{
    State& s = g_state;
    CPlayerMobile* p = CObjectManager::player;
    // Remembered so that a player who was not in the draw list is not put there. Unlike Reset,
    // this leaves the player's coordinates alone.
    bool listed = p && p->inList;
    if (listed) p->RemoveFromDrawList();
    s.queued = s.animated = 0;
    s.nextSequence = 0;
    s.frameCounter = 0;
    s.walkAnimFrame = 0;
    s.runningState = false;
    s.resyncing = false;
    s.waitForAck = false;
    s.outstanding = 0;
    if (listed) p->AddToDrawList();
    // A path, or a click path waiting for the walk, leads over the world being left: it goes too.
    PathManager::EndPath();
}

// Resets the data alone; the player and the draw list are not touched.
void ClearState() { g_state = State{}; }

// Works in whole seconds: a difference of 3 still refuses and 4 allows the turn.
bool CanTurnForCombat() { return g_state.outstanding == 0 && nowSecond() - g_state.lastStepSecond > 3; }

void InstallWorldHooks(WorldHooks& h)
{
    h.playerStepOffset = [](int32_t& dx, int32_t& dy) {
        dx = g_state.offsetX;
        dy = g_state.offsetY;
    };
    h.playerStepFrames = [] { return g_state.frameCounter; };
    h.playerWalkState = [](int& frameCounter, bool& running) {
        frameCounter = g_state.walkAnimFrame;
        running = g_state.runningState;
    };
    h.advancePlayerWalkFrame = [] { ++g_state.walkAnimFrame; };
    h.canTurnForCombat = CanTurnForCombat;
    // Without the terrain check this can only turn the player; a request for the facing it already
    // has is refused.
    h.turnPlayer = [](int screenDirection) { SendStep(screenDirection, -1, false); };
    h.followTo = PathManager::FollowTo;
}

}  // namespace Walk

// ---- draw heights

void CPlayerMobile::UpdateDrawZ()
{
    const Walk::State& s = g_state;
    const int n = Walk::FramesPerTile();
    DrawManager::scrollX = (locX - locY + 6144) * 22 - (GraphicManager::getGameplayWindowHalfWidth() - 1) + s.offsetX;

    int rx = locX, ry = locY, rz = locZ, k = s.frameCounter, r = Direction();
    // From frame 3 on the footing is that of the tile ahead, seen as if walking back from it: the
    // direction is reversed and the phase counts down, 1 at frame 3 and 0 at frame 4. One stair
    // rule thus serves both halves of the step.
    if (s.frameCounter >= 3 && s.animated < s.queued) {
        const StepQueueEntry& e = s.queue[s.animated];
        rx += kTileVectors[e.direction][0];
        ry += kTileVectors[e.direction][1];
        rz = e.newZ;
        k = 4 - s.frameCounter;
        r = (Direction() + 4) & 7;
    }
    int fallZ = s.fallStartZ;
    // The first two frames stay at the starting height, then the drop is linear. From 40 to 18 in
    // 8 updates, frame 5 gives 40 - 22 * 3 / 6 = 29.
    if (s.frameCounter >= 2) {
        // A fall is at least 3 updates long; a shorter one (a mounted fall) lands at once.
        fallZ = n > 2 ? s.fallStartZ + (s.fallTargetZ - s.fallStartZ) * (s.frameCounter - 2) / (n - 2) : s.fallTargetZ;
    }
    int height = rz;
    Footing footing = footingAt(rx, ry, rz, k, r, height);
    // A stair under the player overrides the fall height; an ordinary object does not.
    if (footing != Footing::Stair && s.falling) height = fallZ;
    drawZ = height;
    // One unit of height is four pixels, so standing 10 higher scrolls the view by 40.
    DrawManager::scrollY =
        (locX + locY) * 22 - drawZ * 4 - (GraphicManager::getGameplayWindowHalfHeight() - 23) + s.offsetY;
}

void CMobile::UpdateDrawZ()
{
    const int n = std::max(MovesPerTile(), 1);
    // Counts down to 0, the opposite of the player's frame counter.
    const int f = stepFramesLeft;
    // While a step is shown the mobile already stands on its new tile; early in the step its
    // footing is that of the tile it left.
    int rx = locX, ry = locY, rz = locZ, k = 0, r = Direction();
    // With n 4, a value of 3 is phase 1 on the tile left behind; 2 and 1 are phases 2 and 1 on the
    // new tile, with the direction reversed.
    if (f > (n >> 1)) {
        rx = stepStartX;
        ry = stepStartY;
        rz = stepStartZ;
        k = n - f;
    } else if (f > 0) {
        k = f;
        r = (Direction() + 4) & 7;
    }
    int height = rz;
    Footing footing = footingAt(rx, ry, rz, k, r, height);
    if (footing != Footing::Stair && falling) {
        // locZ is already the landing height, so the fall starts fallHeight above it. With locZ 0,
        // fallHeight 22, n 8 and 3 frames left, 5 have elapsed and the height is 22 - 22 * 3 / 6 =
        // 11.
        int start = locZ + fallHeight, elapsed = n - f;
        if (elapsed < 2 || n <= 2) height = elapsed < 2 ? start : locZ;
        else height = start + (locZ - start) * (elapsed - 2) / (n - 2);
    }
    drawZ = height;
}
