// The repeat table: what a server or the messenger program can repeat, each row a message (or a
// messenger line) handed to the client's real handler 10,000 times in the demo world, with the
// windows of its kind and their bound and, for a list, its length and bound. The repeat test
// (tests/app/repeat_bounds_test.cpp) bounds what each row leaves; the benchmark
// (bench/repeat_frames.cpp) times the frames after it. Both run the whole client in the demo world
// (the player standing, the demo fill's dog and chest known) before a row's first step.
#pragma once

#include "net/message_catalogue.h"
#include "shard/shard_protocol.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class CGump;

namespace clientkit {

constexpr int kRepeats = 10'000;
// Many objects of one kind, placed once before a row's repeats.
constexpr int kManyObjects = 5'000;

struct Row {
    const char* name;
    std::function<void()> prepare;  // once before the repeats (may be empty)
    std::function<void(int)> send;  // the i-th repeat
    std::function<bool(const CGump&)> kind;
    int mostWindows;
    std::function<size_t()> listLength = {};
    size_t mostList = 0;
};

// The rows, in their order (a row's place is its name in the tests and the benchmark).
const std::vector<Row>& repeatRows();

// The real handlers of the message ids, where a caller put its own wrapper in their place (a test
// that counts the messages): a row hands its messages straight to them, else to the installed one.
PacketHandler* realHandlers();
// Hands a whole message to the real handler of its id.
void deliver(const shard::Bytes& message);

// What went wrong in a row's steps (a message without a handler, a preparation that did not take),
// empty when nothing did; cleared by the caller.
std::string& rowFault();

// Many objects of one kind placed as a server places them, within the range the client keeps (18
// tiles) but off the view: items (0x1A) or mobiles (0x78), serials from `first` on.
void placeItems(uint32_t first, uint16_t graphic, int count = kManyObjects);
void placeMobiles(uint32_t first, int count = kManyObjects);

}  // namespace clientkit
