// WorldScript: the server's world messages written as lines of text, fed to the object manager's
// entry points as the message handlers feed them (create and move, create in a container, equip,
// delete, the light level). Tests script worlds with it, and `zq --world-objects FILE` and
// `zq-inspect render --objects FILE` put the objects a server would send into a world shown without
// one. One message per line; '#' starts a comment; numbers are decimal or 0x hexadecimal:
//
//   item    SERIAL GRAPHIC X Y Z [hue=H] [amount=N] [dir=D] [inc=I] [flags=F]
//   mobile  SERIAL BODY X Y Z [dir=D] [hue=H] [flags=F]
//   contain SERIAL GRAPHIC CONTAINER X Y [hue=H] [amount=N] [inc=I]
//   equip   SERIAL GRAPHIC MOBILE LAYER [hue=H]
//   delete  SERIAL
//   light   LEVEL
//   update  [COUNT]          (CObjectManager::UpdateMovement, COUNT times, at most 1000)
//   animate SERIAL ACTION FRAMES [delay=D] [repeat=R] [backward=1] [reverse=1]
//                            (an explicit animation of a mobile; repeat=0 repeats without end)
//   frames  [COUNT]          (DrawManager::UpdateAnimations, COUNT presented frames, at most 1000)
//   effect  KIND GRAPHIC SX SY SZ TX TY TZ [source=S] [target=T] [speed=N] [duration=N] [hue=H]
//           [mode=M] [backward=1] [pingpong=1] [fixed=1] [explode=1]
//                            (an effect request as the server's 0xC0 makes it: kind 0 moving, 1
//                            lightning on the source, 2 fixed at the source location, 3 fixed on
//                            the source mobile; source and target are serials of objects)
//   effects [COUNT]          (every effect steps COUNT updates, at most 1000)
//
// A graphic of 0x4000 or more is a multi. A line that cannot be read is reported with its number
// and skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct WorldMessage {
    enum class Kind { Item, Mobile, Contain, Equip, Delete, Light, Update, Animate, Frames, Effect, Effects };
    Kind kind = Kind::Item;
    uint32_t serial = 0;
    int graphic = 0;
    int x = 0;
    int y = 0;
    int z = 0;
    int direction = 0;
    uint16_t hue = 0;
    int amount = 1;
    int increment = 0;
    uint8_t flags = 0;
    uint32_t container = 0;  // contain: the container; equip: the mobile
    int layer = 0;
    int value = 0;  // light: the level; update, frames: the count; animate: the action
    // animate: the frame count, delay, repeat count and direction flags
    int frames = 0;
    int delay = 0;
    int repeat = 1;
    bool backward = false;
    bool reverse = false;
    // effect: the kind is `value`, the source location x, y, z, the source object `serial`, the
    // target object `container` (0: none)
    int targetX = 0, targetY = 0, targetZ = 0;
    int speed = 0, duration = 0;
    uint32_t renderMode = 0;
    bool pingPong = false, fixedDirection = false, explode = false;
};

// Parses a script; the lines that cannot be read are reported and left out.
std::vector<WorldMessage> ParseWorldScript(const char* text, size_t size);
// Feeds one message to the object manager.
void ApplyWorldMessage(const WorldMessage& m);
// Reads and applies the script file at `path`; false (reported) when it cannot be read.
bool RunWorldScript(const std::string& path);
// Parses and applies a script held in memory; the number of messages applied.
int RunWorldScriptText(const std::string& text);
