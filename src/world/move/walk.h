// Walking with step prediction: the step queue, sequence numbers and walk keys of the step
// requests, the server's acknowledgements, rejections and forced steps, resynchronisation, the
// per-update animation of the player across a tile with the view scrolling along, falls, and the
// height a stepping mobile is drawn at. The standing rule it tests each step with is standing.h.
#pragma once

#include <cstdint>
#include <functional>

class PacketBuffer;
struct WorldHooks;

// One requested step or turn.
struct StepQueueEntry {
    uint8_t direction = 0;       // world direction 0-7
    uint8_t previousFacing = 0;  // the facing before this entry
    uint8_t sequence = 0;        // sent with the request
    int32_t acknowledged = 0;    // the server acknowledged it before it was animated
    uint8_t running = 0;
    uint8_t falling = 0;         // a move down by 11 or more
    uint32_t sendTick = 0;       // ms tick of the request
    int8_t newZ = 0;             // the player's z after the step

    bool IsMove() const { return direction == previousFacing; }
};

// What walking asks of parts above the world or not built yet. Each empty entry does what its
// comment says.
struct WalkHooks {
    // Sends a built message on the current connection; false when there is none. Empty: the
    // current connection's SendPacket.
    std::function<bool(PacketBuffer& message)> send;
    // True while there is a connection to send on. Empty: the current connection is connected.
    std::function<bool()> connected;
    // MouseManager::IsWithinWalkRadius, negated: a step decided by the mouse runs when it is true.
    // Empty: it walks.
    std::function<bool()> mouseOutsideWalkRadius;
    // The view moved by (dx, dy) pixels: the weather particles and the effect gumps follow
    // (CGumpManager::ScrollEffects). Empty: nothing.
    std::function<void(int dx, int dy)> viewScrolled;
    // CGumpManager::LayoutBarks, after the view scrolled. Empty: nothing.
    std::function<void()> layoutBarks;
};
WalkHooks& walkHooks();

namespace Walk {

constexpr int kQueueSize = 4;
// The tile vector and the screen vector (pixels per whole step) of each world direction.
extern const int kTileVectors[8][2];
extern const int kScreenVectors[8][2];

// The walk state (process-wide).
struct State {
    StepQueueEntry queue[kQueueSize];
    int queued = 0;
    int animated = 0;
    uint8_t nextSequence = 0;
    int outstanding = 0;
    bool resyncing = false;
    bool resyncSent = false;
    uint32_t roundTrip = 0;
    int64_t lastStepSecond = 0;
    int frameCounter = 0;    // frames into the current step
    int walkAnimFrame = 0;   // the player's walk animation frame counter
    bool runningState = false;
    bool falling = false;
    int fallStartZ = 0;
    int fallTargetZ = 0;
    int32_t offsetX = 0;  // the player's picture within the current step
    int32_t offsetY = 0;
    bool waitForAck = false;  // the follow message asks for acknowledged steps only
};
State& state();

// Requests one step or turn toward screen direction s (world direction (s - 1) & 7); run 0, 1 or
// -1 (decided by the mouse). Queued: sent and queued. Busy: dropped for now (resyncing, a full
// queue, no connection). Blocked: the standing rule refused it.
enum class StepResult { Queued, Busy, Blocked };
StepResult SendStep(int screenDirection, int run, bool checkTerrain);
// Keyboard and macro walking: bit 30 of the key flags marks an auto-repeated key, which waits for
// the queue to be animated. Control held runs.
void KeyStep(int screenDirection, int64_t keyFlags);
// The game view's walk toward the mouse (the mouse manager calls it): only while the queue is
// animated and no resynchronisation is pending.
void MouseStep(int screenDirection, int run);
// The walking keys of the speech line: Page Up, Page Down, End, Home, Left, Up, Right and Down
// step the player (KeyStep with the key data). True when the key is one of them.
bool OnWalkKey(uint32_t virtualKey, int64_t keyData);

// Closes the window of the bank box (the container on the player's layer 29), as a step and the
// player update do.
void CloseBankBox();

// Whether an entry toward world direction d is queued, with its new z; d may change (a diagonal
// that slides past a corner).
bool CheckStep(int& direction, int& newZ, bool checkTerrain);
// The position the queued, not yet acknowledged moves lead to from the confirmed one.
void PredictedPosition(int& x, int& y, int& z);

// The server's answers.
void OnStepAck(int sequence);
void Reset(int sequence, int x, int y, int z);
void ForceStep(int direction);
void MovePlayer(int direction);
void SetWaitForAck(bool on);

// Per update, from the frame step.
void Update();
void SetStepOffsets(int direction, int frame);
// The frames per tile of the step being animated (at least 1).
int FramesPerTile();

// The state zeroed when the world is reset (MouseManager::ResetWalkState): not the resync-sent
// flag, the step offsets or the round-trip average.
void ResetWalkState();
// Everything zeroed, as at start-up (tests).
void ClearState();
// True when no step request is outstanding and the last is more than 3 s old.
bool CanTurnForCombat();

// Fills the walking entries of the world's hooks (the player's step offset, frames and walk
// state, the combat turn, the follow path).
void InstallWorldHooks(WorldHooks& hooks);

}  // namespace Walk
