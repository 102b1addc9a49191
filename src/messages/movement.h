// The movement messages: the server's answer to each step request (0x22 accepted, 0x21 rejected),
// the player update that puts the player somewhere (0x20), the step and the path the server orders
// (0x97, 0x38); the walk keys it hands out (0xBF sub-commands 1 and 2); DirectionBetween.
#pragma once

#include <cstdint>
#include <functional>

struct PacketView;

// What the handlers ask of parts not built yet. Empty entries do nothing.
struct MovementHooks {
    std::function<void()> clearWeather;  // WeatherManager::Clear
};
MovementHooks& movementHooks();

void HandleStepAccepted(const PacketView& message);  // 0x22
void HandleStepRejected(const PacketView& message);  // 0x21
void HandlePlayerUpdate(const PacketView& message);  // 0x20
void HandleMovePlayer(const PacketView& message);    // 0x97
void HandlePathfind(const PacketView& message);      // 0x38

// Puts the handlers above into the dispatch table.
void InstallMovementHandlers();

// The direction from the first map point to the second as a step angle of 0-255: 0 toward smaller
// y, 64 toward larger x, 128 toward larger y, 192 toward smaller x, growing clockwise.
int DirectionBetween(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
