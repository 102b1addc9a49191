// The test shard: a TCP server on loopback that speaks the server's side of the transport and
// plays a scenario of "expect message" and "send message" steps with time-outs, keeping a
// transcript. It can split its writes anywhere (also inside a Huffman code), close in the middle
// of a message and wrap messages in 0x33 groups, and it can play a game world (world_session.h)
// for as long as the client stays. Its time-outs run on the real clock or on a clock it is given.
#pragma once

#include "datagen/keyfile_writer.h"
#include "platform/clock.h"
#include "platform/tcp_socket.h"
#include "shard/shard_protocol.h"
#include "shard/walk_server.h"
#include "shard/world_session.h"

#include <array>
#include <atomic>
#include <functional>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace shard {

struct Step {
    enum Kind {
        Accept,     // wait for the client to connect (a second Accept takes its next connection)
        Seed,       // read the 4-byte seed; with checkValue it must equal value
        Login,      // from here on, decipher the login keystream of the seed; send in the clear
        Game,       // from here on, decipher the game stream; send Huffman-compressed
        Expect,     // the client's next message must have this id (ignored ids are skipped)
        Send,       // one message, its wire bytes written in pieces cut at `splits`
        SendGroup,  // 0x33 start, the messages, 0x33 end, written as one piece (or cut at `splits`)
        CloseMid,   // write the first `keep` wire bytes of the message, then close
        Close,      // close the connection
        WaitClose,  // the client must close the connection
        Walk,       // the walking scenario of `walk` (walk_server.h) until its requests are answered
        Answer,     // the messages `answer` makes of the message the last Expect read; when it
                    // ends the road (a refusal), the client must close and the scenario is over
        Converse,   // client messages (ignored ids skipped) handed to `converse` one by one, its replies
                    // written, until it says the step is done
        Play,       // the game world `world` makes, answering every client message until the client
                    // closes (which ends the step well); the time-out is the longest silence
    };
    Kind kind = Accept;
    uint8_t id = 0;
    Bytes bytes;
    std::vector<Bytes> group;
    std::vector<size_t> splits;
    size_t keep = 0;
    uint32_t value = 0;
    bool checkValue = false;
    uint32_t timeoutMs = 10000;  // kWaitForever: no time-out
    WalkPlan walk;
    std::function<std::vector<Bytes>(const Bytes& received, bool& endsRoad)> answer;
    std::function<std::vector<Bytes>(const Bytes& received, bool& done)> converse;
    // The world to play, made from the client messages read so far.
    std::function<std::unique_ptr<WorldSession>(const std::vector<Bytes>& received)> world;
    // An Expect or Converse step where the client may leave: its closing the connection there ends
    // the scenario well, and leftAt() tells where (e.g. "at the character list"). Empty: a close
    // there is a failure.
    std::string leftHere;
};

// A step's time-out that never runs out: the step waits for as long as the client likes.
constexpr uint32_t kWaitForever = 0xFFFFFFFFu;

struct Scenario {
    std::vector<Step> steps;
    std::set<uint8_t> ignored;  // client messages an Expect passes over (0x73 keep-alives by default)
    Scenario() : ignored{0x73} {}
};

// A scenario in text form, one step a line ('#' starts a comment):
//   accept | seed [VALUE] | login | game | close | wait-close
//   expect ID
//   send HEX... [split=A,B,...]
//   group HEX... | HEX... | ... [split=...]
//   close-mid HEX... keep=N
//   ignore ID...
//   walk [requests=N] [reject=A,B] [at=X,Y,Z,FACING] [serial=S] [keys=K] [no-place]
//        [step-after=K:DIR] [path-after=K:X,Y,Z] [bogus-ack-after=K]   (walk_server.h)
//   play [at=X,Y,Z,FACING] [serial=S] [keys=K]   (the demo world of world_session.h; it places the
//        player with 0x20 and hands out five walk keys from K first)
// Any step takes timeout=MS (timeout=forever: none). Numbers may be hex (0x..) or decimal; HEX are
// bytes, e.g. "1B 00".
bool parseScenario(const std::string& text, Scenario& out, std::string& error);

class TestShard {
public:
    explicit TestShard(const datagen::KeyFileValues& keys);
    ~TestShard();
    TestShard(const TestShard&) = delete;
    TestShard& operator=(const TestShard&) = delete;

    // Listens on 127.0.0.1 (port 0: a free one).
    bool listen(uint16_t port = 0);
    uint16_t port() const { return m_listener.port(); }
    // The clock the time-outs are measured on (null: the real one); set before a scenario starts.
    // The shard looks at it at least every 20 ms while it waits.
    void setClock(const platform::Clock* clock) { m_clock = clock; }
    // Makes a scenario being played fail at its next wait (from any thread), and every later one.
    void stop() { m_stopping = true; }
    // Keeps at most about `lines` transcript lines and client messages, the latest (for a shard
    // that serves for days); 0, the default: all of them.
    void setHistoryLimit(size_t lines) { m_historyLimit = lines; }

    // Plays the scenario here, or on a thread of its own (start, then wait).
    bool run(const Scenario& scenario);
    void start(const Scenario& scenario);
    // Waits for a started scenario; false on failure or when it is not done within timeoutMs, a guard
    // against a hang scaled by the machine's factor (support/hang_guard.h), as are the steps'
    // time-outs on the real clock.
    bool wait(uint32_t timeoutMs);

    bool succeeded() const;
    std::string failure() const;
    // Where the client of the last scenario left it by closing the connection in a step that allows
    // it (its leftHere); empty when it left at the end or the scenario failed.
    std::string leftAt() const;
    std::vector<std::string> transcript() const;
    // The client messages the scenario read (deciphered), in order, ignored ones included.
    std::vector<Bytes> received() const;
    // The game stream's key switches seen so far.
    int keySwitches() const;
    // The messages written to the client so far (a group's messages without its markers); the
    // answers to one client message are written at once and counted together.
    int messagesSent() const;
    // Where the last walking scenario left the player: x, y, z and facing.
    std::array<int, 4> walkPosition() const;
    // Whether the shard has read everything the client wrote on the connection of its socket
    // `clientFd` (the client's end, in this process) and done all it does on reading it: answered
    // it, or gone back to wait for more. True too when that connection is not the shard's current
    // one (not accepted yet, or closed by the shard) or the socket is not connected. A test's
    // network pass waits for it, so that an answer comes at the same step of a script however
    // slowly the shard's thread runs beside the client.
    bool answeredAll(int clientFd) const;

private:
    enum class Read { Data, Nothing, Closed };
    enum class Next { Message, Closed, Failed, Quiet };
    bool play(const Scenario& scenario);
    bool step(const Step& s, const Scenario& scenario);
    uint64_t now() const;
    uint64_t deadlineAfter(uint32_t timeoutMs) const;
    // The wait left before the deadline, at most one slice; false when it has passed or the shard stops.
    bool waitLeft(uint64_t deadline, uint32_t& slice) const;
    Read readSome(uint32_t timeoutMs);
    Next readMessage(Bytes& out, uint32_t timeoutMs);
    // The next message before the deadline (a failure after it), or Quiet once `quietAt` has come
    // without one.
    Next readMessageUntil(Bytes& out, uint64_t deadline, uint64_t quietAt);
    bool nextMessage(Bytes& out, uint32_t timeoutMs);
    // The next message of an Expect or Converse step. False without one; `left` tells that the
    // client closed the connection where the step lets it leave (its leftHere), which ends the
    // scenario well.
    bool stepMessage(const Step& s, Bytes& out, bool& left);
    // A Play step: the world made for the client, played until the client leaves (or the road
    // fails), then left (WorldSession::leave) however the play ended.
    bool playWorld(const Step& s);
    bool playWorldUntilItEnds(WorldSession& world, const Step& s);
    // Writes the wire; a write the client does not take fails the shard, unless `report` is false.
    bool writeWire(const Bytes& wire, const std::vector<size_t>& splits, bool report = true);
    Bytes wireForm(const Bytes& message) const;
    void note(const std::string& line);
    void keepWithinLimit();  // under m_mutex
    bool fail(const std::string& why);
    bool walk(const WalkPlan& plan, uint32_t timeoutMs);
    bool sendMessages(const std::vector<Bytes>& messages, bool report = true);
    // After a write the client did not take while the world plays: true when the client has
    // closed its end (what it sent before is read first), as a client that logs out while the
    // world answers it does; false when it is still there.
    bool clientClosedMeanwhile();
    // The shard takes or leaves a connection (its client's port, 0 for none); and it has done
    // all it does on what it read so far (answeredAll).
    void setConnection(uint16_t clientPort);
    void settle();

    datagen::KeyFileValues m_keys;
    const platform::Clock* m_clock = nullptr;
    std::atomic<bool> m_stopping{false};
    size_t m_historyLimit = 0;
    platform::TcpListener m_listener;
    std::unique_ptr<platform::TcpSocket> m_client;
    enum class Mode { Clear, Login, Game } m_mode = Mode::Clear;
    uint32_t m_seed = 0;
    std::unique_ptr<LoginDecipher> m_login;
    std::unique_ptr<GameDecipher> m_game;
    Bytes m_pendingRaw;  // bytes read before the mode was known
    MessageFramer m_framer;

    mutable std::mutex m_mutex;
    std::vector<std::string> m_transcript;
    std::vector<Bytes> m_received;
    bool m_roadEnded = false;  // an Answer step refused the client
    std::string m_leftAt;      // the client left where a step allowed it (guarded by m_mutex)
    int m_messagesSent = 0;
    uint16_t m_clientPort = 0;    // the current connection's port at the client's end, 0 for none
    uint64_t m_bytesRead = 0;     // what was read of it so far (the shard's thread only)
    uint64_t m_bytesSettled = 0;  // what the shard had read when it last settled (under m_mutex)
    std::array<int, 4> m_walkPosition{};
    std::string m_failure;
    bool m_done = false;
    bool m_ok = false;
    std::thread m_thread;
};

// Parses "1B 00 ff" (spaces optional between pairs) into bytes; false on a bad digit.
bool parseHex(const std::string& text, Bytes& out);
std::string hexString(const uint8_t* data, size_t length);

}  // namespace shard
