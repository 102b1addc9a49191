/*
 * Plays the server's side of walking for a test: it holds the player's place, facing and expected
 * step sequence, and answers a client's step requests as a plan dictates. A plan is read from
 * words by parseWalkPlan and given to the constructor; start() then yields the opening messages,
 * and onClientMessage takes the client's messages one by one, returning the replies in the order
 * they are to be sent. A step is accepted only with the expected sequence number and an unspent
 * key, and each answered step hands out a fresh key. What happened is gathered as notes until
 * takeNotes() collects them.
 */
#include "shard/walk_server.h"

#include "shard/world_messages.h"

#include <cstdio>
#include <sstream>

namespace shard {

namespace {

// The x and y change of one step, indexed by direction 0 to 7, so an index must be masked with 7
// first. Direction 3, for example, adds 1 to both x and y.
constexpr int kVectors[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

// High byte first, and only the low 16 bits are kept: -1 goes out as FF FF.
void put16(Bytes& b, int v)
{
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    b.push_back(static_cast<uint8_t>(v & 0xFF));
}
void put32(Bytes& b, uint32_t v)
{
    put16(b, static_cast<int>(v >> 16));
    put16(b, static_cast<int>(v & 0xFFFF));
}
// Does not check the length: the caller must know that b holds four bytes from at.
uint32_t get32(const Bytes& b, size_t at)
{
    return (static_cast<uint32_t>(b[at]) << 24) | (static_cast<uint32_t>(b[at + 1]) << 16) |
           (static_cast<uint32_t>(b[at + 2]) << 8) | b[at + 3];
}

std::string hex32(uint32_t v)
{
    char t[16];
    std::snprintf(t, sizeof t, "0x%08X", v);
    return t;
}

bool number(const std::string& text, long long& out)
{
    if (text.empty()) return false;
    try {
        size_t used = 0;
        // Base 0 lets the prefix choose the base: "0x10" is 16 and "010" is 8. The comparison of
        // used with the size refuses trailing characters, as in "12a"; stoll throws for no digits
        // or a value out of range, which ends as false.
        out = std::stoll(text, &used, 0);
        return used == text.size();
    } catch (...) {
        return false;
    }
}

bool numbers(const std::string& text, std::vector<long long>& out)
{
    out.clear();
    std::istringstream parts(text);
    std::string part;
    while (std::getline(parts, part, ',')) {
        long long v = 0;
        // An empty part fails, so "5,,6" is refused as a whole.
        if (!number(part, v)) return false;
        out.push_back(v);
    }
    return !out.empty();
}

}  // namespace

bool parseWalkPlan(const std::string& words, WalkPlan& out, std::string& error)
{
    // Filled apart from out, so a word that cannot be read leaves the caller's plan as it was.
    WalkPlan plan;
    std::istringstream in(words);
    std::string w;
    while (in >> w) {
        size_t eq = w.find('=');
        std::string key = w.substr(0, eq), value = eq == std::string::npos ? "" : w.substr(eq + 1);
        std::vector<long long> v;
        // "K:REST" values: the request number, then the rest as numbers.
        auto after = [&](long long& k) {
            // "step-after=3:2" gives k = 3 and v = {2}. Requests are counted from 1, hence the
            // lower bound on k.
            size_t colon = value.find(':');
            return colon != std::string::npos && number(value.substr(0, colon), k) && k >= 1 &&
                   numbers(value.substr(colon + 1), v);
        };
        long long k = 0;
        if (key == "no-place" && eq == std::string::npos) {
            plan.placeFirst = false;
        } else if (key == "requests" && numbers(value, v) && v.size() == 1 && v[0] >= 0) {
            plan.requests = static_cast<int>(v[0]);
        } else if (key == "reject" && numbers(value, v)) {
            for (long long r : v) plan.reject.insert(static_cast<int>(r));
        } else if (key == "at" && numbers(value, v) && (v.size() == 3 || v.size() == 4)) {
            plan.x = static_cast<int>(v[0]);
            plan.y = static_cast<int>(v[1]);
            plan.z = static_cast<int>(v[2]);
            if (v.size() == 4) plan.facing = static_cast<int>(v[3]) & 7;
        } else if (key == "serial" && numbers(value, v) && v.size() == 1) {
            plan.serial = static_cast<uint32_t>(v[0]);
        } else if (key == "keys" && numbers(value, v) && v.size() == 1) {
            plan.firstKey = static_cast<uint32_t>(v[0]);
        } else if (key == "step-after" && after(k) && v.size() == 1) {
            plan.stepAfter[static_cast<int>(k)] = static_cast<uint8_t>(v[0]);
        } else if (key == "path-after" && after(k) && v.size() == 3) {
            plan.pathAfter[static_cast<int>(k)] = {static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])};
        } else if (key == "bogus-ack-after" && numbers(value, v) && v.size() == 1) {
            plan.bogusAckAfter.insert(static_cast<int>(v[0]));
        } else {
            error = "walk: cannot read '" + w + "'";
            return false;
        }
    }
    out = plan;
    return true;
}

WalkServer::WalkServer(const WalkPlan& plan)
    : m_plan(plan), m_x(plan.x), m_y(plan.y), m_z(plan.z), m_facing(plan.facing & 7), m_nextKey(plan.firstKey)
{
    // Keys the plan says the client already holds are accepted like those handed out here.
    m_unspent.insert(plan.keysHeld.begin(), plan.keysHeld.end());
}

std::vector<std::string> WalkServer::takeNotes()
{
    // Swapping with an empty list hands each note out once.
    std::vector<std::string> notes;
    notes.swap(m_notes);
    return notes;
}

Bytes WalkServer::playerUpdate() const
{
    MobileState m;
    m.serial = m_plan.serial;
    m.body = m_plan.body;
    m.hue = m_plan.hue;
    m.x = static_cast<uint16_t>(m_x);
    m.y = static_cast<uint16_t>(m_y);
    m.z = static_cast<int8_t>(m_z);
    m.direction = static_cast<uint8_t>(m_facing);
    return shard::playerUpdate(m);
}

Bytes WalkServer::newKey()
{
    uint32_t key = m_nextKey++;
    m_unspent.insert(key);
    Bytes b{0xBF};
    // The message's whole length: 1 byte of id, 2 of length, 2 of subcommand and 4 of key.
    put16(b, 9);
    put16(b, 2);
    put32(b, key);
    return b;
}

// A step in the facing direction moves; any other turns in place.
bool WalkServer::applyStep(int direction)
{
    direction &= 7;
    if (direction != m_facing) {
        m_facing = direction;
        return true;
    }
    // Without a ground function the height stays as it is. With one, a refusal returns before the
    // place is touched.
    int z = m_z;
    if (m_plan.ground && !m_plan.ground(m_x, m_y, m_z, direction, z)) return false;
    m_x += kVectors[direction][0];
    m_y += kVectors[direction][1];
    m_z = z;
    return true;
}

std::vector<Bytes> WalkServer::start()
{
    if (!m_plan.placeFirst) return {};
    Bytes keys{0xBF};
    // 25 bytes in all: id and length (3), subcommand (2) and five keys of 4 bytes.
    put16(keys, 3 + 2 + 5 * 4);
    put16(keys, 1);
    for (int i = 0; i < 5; ++i) {
        m_unspent.insert(m_nextKey);
        put32(keys, m_nextKey++);
    }
    m_notes.push_back("walk: player at " + std::to_string(m_x) + "," + std::to_string(m_y) + "," + std::to_string(m_z) +
                      " facing " + std::to_string(m_facing) + ", five walk keys from " + hex32(m_plan.firstKey));
    return {playerUpdate(), keys};
}

std::vector<Bytes> WalkServer::onClientMessage(const Bytes& message)
{
    std::vector<Bytes> out;
    if (message.size() == 3 && message[0] == 0x22) {
        // Step numbering starts over at 0, while the unspent keys and the count of answered steps
        // stay.
        m_expected = 0;
        m_notes.push_back("walk: resynchronisation request; player update at " + std::to_string(m_x) + "," +
                          std::to_string(m_y) + "," + std::to_string(m_z));
        out.push_back(playerUpdate());
        return out;
    }
    if (message.size() != 7 || message[0] != 0x02 || done()) return out;

    // Refused steps count too, so the plan's request numbers mean steps answered, not steps taken.
    int number = ++m_answered;
    uint8_t direction = message[1], sequence = message[2];
    uint32_t key = get32(message, 3);
    // The key is spent whether or not the step is then accepted; a second use of it is refused.
    bool keyKnown = m_unspent.erase(key) > 0;
    std::string what = "walk: step #" + std::to_string(number) + " dir=" + std::to_string(direction & 7) +
                       ((direction & 0x80) ? " run" : "") + " seq=" + std::to_string(sequence) + " key=" + hex32(key);
    std::string why;
    if (sequence != m_expected) why = "sequence " + std::to_string(m_expected) + " expected";
    else if (!keyKnown) why = "walk key not handed out";
    else if (m_plan.reject.count(number)) why = "rejected by the plan";
    // Tried only when nothing else refused the step, since applyStep changes the place or facing
    // when it succeeds.
    if (why.empty() && !applyStep(direction)) why = "blocked by the ground";
    if (!why.empty()) {
        // After a refusal the next step must carry sequence 0, and the reply gives the unchanged
        // place to return to.
        m_expected = 0;
        Bytes r{0x21, sequence};
        put16(r, m_x);
        put16(r, m_y);
        r.push_back(static_cast<uint8_t>(m_facing));
        r.push_back(static_cast<uint8_t>(static_cast<int8_t>(m_z)));
        out.push_back(r);
        m_notes.push_back(what + ": rejected (" + why + "), back to " + std::to_string(m_x) + "," + std::to_string(m_y) +
                          "," + std::to_string(m_z));
    } else {
        // Past 255 the count goes on at 1, so 0 is expected only at a fresh start of the
        // numbering.
        m_expected = m_expected == 255 ? 1 : static_cast<uint8_t>(m_expected + 1);
        out.push_back(Bytes{0x22, sequence, 1});
        m_notes.push_back(what + ": accepted, at " + std::to_string(m_x) + "," + std::to_string(m_y) + "," +
                          std::to_string(m_z) + " facing " + std::to_string(m_facing));
    }
    // Follows a refusal as well as an acceptance, replacing the key the request used up.
    out.push_back(newKey());

    if (auto s = m_plan.stepAfter.find(number); s != m_plan.stepAfter.end()) {
        // The client takes an ordered step as acknowledged at once and counts its sequence on.
        applyStep(s->second);
        m_expected = m_expected == 255 ? 1 : static_cast<uint8_t>(m_expected + 1);
        out.push_back(Bytes{0x97, static_cast<uint8_t>(s->second & 7)});
        m_notes.push_back("walk: ordered step dir=" + std::to_string(s->second & 7) + ", at " + std::to_string(m_x) +
                          "," + std::to_string(m_y) + "," + std::to_string(m_z));
    }
    if (auto p = m_plan.pathAfter.find(number); p != m_plan.pathAfter.end()) {
        Bytes m{0x38};
        // Sends the target's x, y and z; the place held here does not change, as only steps move
        // it.
        for (int v : p->second) put16(m, v);
        for (int i = 0; i < kPathMessagesPerOrder; ++i) out.push_back(m);
        m_notes.push_back("walk: ordered path to " + std::to_string(p->second[0]) + "," + std::to_string(p->second[1]) +
                          "," + std::to_string(p->second[2]));
    }
    if (m_plan.bogusAckAfter.count(number)) {
        // Wraps at 256: with 200 expected this gives 44. m_expected itself is left alone, so the
        // next real step is judged as usual.
        uint8_t never = static_cast<uint8_t>(m_expected + 100);
        out.push_back(Bytes{0x22, never, 1});
        m_notes.push_back("walk: acknowledged sequence " + std::to_string(never) + ", which was never sent");
    }
    return out;
}

}  // namespace shard
