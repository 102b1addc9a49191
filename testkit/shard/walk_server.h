// The test shard's walking scenario: the server's side of the player's steps. It keeps the player's
// position, facing and the sequence number it expects, hands out walk keys (0xBF) and answers each
// step request (0x02): accepted (0x22) when its sequence is the expected one and its walk key one it
// handed out and did not see before, rejected (0x21 with its own position) otherwise or when the
// plan says so. A resynchronisation request (0x22 from the client) is answered with the player
// update (0x20). After chosen requests it orders a step (0x97) or a path (0x38), or acknowledges a
// sequence the client never sent. With a ground to judge steps by, a move the ground does not take
// is rejected too, and an accepted one stands at the height the ground gives.
#pragma once

#include "shard/shard_protocol.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace shard {

struct WalkPlan {
    int requests = 5;         // the step requests to answer before the scenario goes on (-1: no end)
    std::set<int> reject;     // request numbers (from 1) to reject
    uint32_t serial = 0;      // the player's serial
    uint16_t body = 400;
    uint16_t hue = 0;
    int x = 0, y = 0, z = 0;  // where the player stands at the start
    int facing = 0;
    uint32_t firstKey = 0x10000001;  // the walk keys handed out count up from here
    bool placeFirst = true;          // begin with the player update and five walk keys
    std::map<int, uint8_t> stepAfter;              // after request k: 0x97 with this direction
    std::map<int, std::array<int, 3>> pathAfter;   // after request k: 0x38 toward x, y, z
    std::set<int> bogusAckAfter;                   // after request k: 0x22 for a sequence never sent
    std::vector<uint32_t> keysHeld;  // walk keys the client holds already (handed out before the walk)
    // Whether a walker at x, y, z can move one tile in the direction, and its height there. Empty:
    // every move goes, on flat ground.
    std::function<bool(int x, int y, int z, int direction, int& newZ)> ground;
};

// Parses the words of a "walk" line: requests=N reject=A,B at=X,Y,Z[,FACING] serial=S keys=K
// no-place step-after=K:DIR path-after=K:X,Y,Z bogus-ack-after=K. False with a reason.
bool parseWalkPlan(const std::string& words, WalkPlan& out, std::string& error);

class WalkServer {
public:
    // The client obeys one path message in 19; a path order sends that many.
    static constexpr int kPathMessagesPerOrder = 19;

    explicit WalkServer(const WalkPlan& plan);

    // The messages that begin the walk (the player update and five walk keys; none without placeFirst).
    std::vector<Bytes> start();
    // The answer to one client message (none for messages that are not the walk's).
    std::vector<Bytes> onClientMessage(const Bytes& message);
    bool done() const { return m_plan.requests >= 0 && m_answered >= m_plan.requests; }

    int x() const { return m_x; }
    int y() const { return m_y; }
    int z() const { return m_z; }
    int facing() const { return m_facing; }
    int answered() const { return m_answered; }
    // What happened, a line per event, for the transcript.
    std::vector<std::string> takeNotes();
    // The player update (0x20): the player's body, hue and place as the walk has it now.
    Bytes playerUpdate() const;

private:
    Bytes newKey();
    // A move the ground takes (or a turn) is made; false, with nothing changed, for one it does not.
    bool applyStep(int direction);

    WalkPlan m_plan;
    int m_x, m_y, m_z, m_facing;
    uint8_t m_expected = 0;
    uint32_t m_nextKey;
    std::set<uint32_t> m_unspent;
    int m_answered = 0;
    std::vector<std::string> m_notes;
};

}  // namespace shard
