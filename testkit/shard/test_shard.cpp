/*
 * Plays the server's part against a real client, step by step from a scenario. parseScenario turns
 * text into steps, and run(), or start() on a thread of its own, plays them in order through
 * step(). Incoming bytes wait raw until a login or game step chooses the decipherer; from then on
 * readSome deciphers them into the framer and readMessageUntil hands out whole messages. Outgoing
 * ones pass through wireForm and writeWire. A connection therefore needs accept, seed and then
 * login or game, in this order. Results that a test reads meanwhile are guarded by m_mutex.
 */
#include "shard/test_shard.h"

#include "support/hang_guard.h"

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <sstream>

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace shard {

namespace {

// A steady clock, so that a change of the wall clock cannot shorten or stretch a wait.
uint64_t steadyMs()
{
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// The longest single wait, so that a given clock's time and a stop are seen while waiting.
constexpr uint32_t kWaitSliceMs = 20;
// The largest 64-bit value stands for "never". It is tested for by equality before any time left
// is worked out, so no wait is calculated from it.
constexpr uint64_t kNoDeadline = ~uint64_t{0};
// How often a world that keeps time takes its turn.
constexpr uint32_t kWorldTurnMs = 100;

std::string idText(uint8_t id)
{
    char b[8];
    std::snprintf(b, sizeof b, "0x%02X", id);
    return b;
}

// Base 0 lets a scenario write 31, 0x1F or 037 for the same number. `out` is written on success
// alone.
bool parseNumber(const std::string& text, uint32_t& out)
{
    if (text.empty()) return false;
    try {
        size_t used = 0;
        unsigned long v = std::stoul(text, &used, 0);
        // stoul stops at the first character that does not fit, so "12x" is caught by comparing
        // the count used with the length. The range check matters where unsigned long is wider
        // than 32 bits.
        if (used != text.size() || v > 0xFFFFFFFFul) return false;
        out = static_cast<uint32_t>(v);
        return true;
    } catch (...) {
        // stoul throws both for a text without a number and for one too large for its type; either
        // is just a bad number here.
        return false;
    }
}

}  // namespace

// `high` holds the first digit of a pair, or -1 between pairs. "1C00" and "1C 00" both give two
// bytes, while "1 C" and a lone last digit are refused. An empty text succeeds with no bytes, so a
// caller that needs some must check for that.
bool parseHex(const std::string& text, Bytes& out)
{
    out.clear();
    int high = -1;
    for (char c : text) {
        int v;
        if (c >= '0' && c <= '9') v = c - '0';
        else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        else if (c == ' ' || c == '\t') {
            if (high >= 0) return false;
            continue;
        } else return false;
        if (high < 0) {
            high = v;
        } else {
            out.push_back(static_cast<uint8_t>((high << 4) | v));
            high = -1;
        }
    }
    return high < 0;
}

std::string hexString(const uint8_t* data, size_t length)
{
    std::string s;
    char b[4];
    for (size_t i = 0; i < length; ++i) {
        // The separator goes before each byte but the first. Four characters are the most needed:
        // a space, two digits and the terminating zero.
        std::snprintf(b, sizeof b, i ? " %02X" : "%02X", data[i]);
        s += b;
    }
    return s;
}

bool parseScenario(const std::string& text, Scenario& out, std::string& error)
{
    Scenario sc;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        // A line that was all comment is then empty and gives no verb; it has been counted
        // already, so error messages keep the numbers of the text.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string verb;
        if (!(words >> verb)) continue;
        Step s;
        std::string hex, word;
        // Starts with one empty part, so that back() and front() are valid for a verb without
        // arguments.
        std::vector<std::string> groupParts(1);
        bool bad = false;
        auto badLine = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            bad = true;
        };
        std::vector<std::string> rest;
        while (words >> word) rest.push_back(word);
        for (const std::string& w : rest) {
            // Must come before the general "timeout=" case, which would refuse "forever" as a
            // number.
            if (w == "timeout=forever") {
                s.timeoutMs = kWaitForever;
            } else if (w.rfind("timeout=", 0) == 0) {
                if (!parseNumber(w.substr(8), s.timeoutMs)) badLine("bad time-out");
            } else if (w.rfind("split=", 0) == 0) {
                // The offsets count bytes of the wire form, from its start: split=1,5 sends byte
                // 0, then bytes 1 to 4, then the rest.
                std::istringstream cuts(w.substr(6));
                std::string cut;
                while (std::getline(cuts, cut, ',')) {
                    uint32_t v;
                    if (!parseNumber(cut, v)) badLine("bad split");
                    s.splits.push_back(v);
                }
            } else if (w.rfind("keep=", 0) == 0) {
                uint32_t v;
                if (!parseNumber(w.substr(5), v)) badLine("bad keep");
                s.keep = v;
            } else if (w == "|") {
                groupParts.emplace_back();
            } else {
                // The space put after each word keeps words apart, so a hex pair cannot be formed
                // from the digits of two words.
                groupParts.back() += w + " ";
            }
        }
        if (bad) return false;
        std::string args = groupParts.front();
        if (verb == "accept") s.kind = Step::Accept;
        else if (verb == "login") s.kind = Step::Login;
        else if (verb == "game") s.kind = Step::Game;
        else if (verb == "close") s.kind = Step::Close;
        else if (verb == "wait-close") s.kind = Step::WaitClose;
        else if (verb == "seed") {
            s.kind = Step::Seed;
            std::istringstream a(args);
            std::string v;
            // The number is optional: without one the step takes whatever seed the client sends.
            if (a >> v) {
                if (!parseNumber(v, s.value)) {
                    badLine("bad seed");
                    return false;
                }
                s.checkValue = true;
            }
        } else if (verb == "expect") {
            s.kind = Step::Expect;
            std::istringstream a(args);
            std::string v;
            uint32_t id;
            if (!(a >> v) || !parseNumber(v, id) || id > 0xFF) {
                badLine("expect needs a message id");
                return false;
            }
            s.id = static_cast<uint8_t>(id);
        } else if (verb == "ignore") {
            std::istringstream a(args);
            std::string v;
            while (a >> v) {
                uint32_t id;
                if (!parseNumber(v, id) || id > 0xFF) {
                    badLine("bad id");
                    return false;
                }
                // This makes no step. The set belongs to the whole scenario, so an id named on the
                // last line is ignored by the earlier steps as well.
                sc.ignored.insert(static_cast<uint8_t>(id));
            }
            continue;
        } else if (verb == "walk") {
            s.kind = Step::Walk;
            std::string why;
            if (!parseWalkPlan(args, s.walk, why)) {
                badLine(why);
                return false;
            }
        } else if (verb == "play") {
            s.kind = Step::Play;
            // The starting place is written as for a walk, so the walk's parser reads it, and the
            // values are copied to the player's plan.
            WalkPlan at;
            std::string why;
            if (!parseWalkPlan(args, at, why)) {
                badLine(why);
                return false;
            }
            DemoPlayerPlan player;
            player.serial = at.serial;
            player.x = at.x;
            player.y = at.y;
            player.z = at.z;
            player.facing = at.facing;
            player.nextWalkKey = at.firstKey;
            player.placeFirst = true;
            // The world is made when the step is played, not here. The plan is captured by value,
            // because the step outlives this loop's variables.
            s.world = [player](const std::vector<Bytes>&) { return demoWorldSession(player); };
        } else if (verb == "send" || verb == "close-mid" || verb == "group") {
            s.kind = verb == "send" ? Step::Send : verb == "group" ? Step::SendGroup : Step::CloseMid;
            for (const std::string& part : groupParts) {
                Bytes b;
                // Empty messages are refused here because the steps that send them read the first
                // byte as the id.
                if (!parseHex(part, b) || b.empty()) {
                    badLine("bad message bytes");
                    return false;
                }
                if (s.kind == Step::SendGroup) s.group.push_back(b);
                else s.bytes = b;
            }
        } else {
            badLine("unknown step '" + verb + "'");
            return false;
        }
        sc.steps.push_back(s);
    }
    out = sc;
    return true;
}

TestShard::TestShard(const datagen::KeyFileValues& keys) : m_keys(keys) {}

// A std::thread destroyed while joinable ends the program, so a scenario still playing is waited
// for. The thread also uses this object's members until it returns.
TestShard::~TestShard()
{
    if (m_thread.joinable()) m_thread.join();
}

bool TestShard::listen(uint16_t port) { return m_listener.listen(port); }

// The caller holds m_mutex. A limit of 0 keeps everything. With a limit of 100 nothing goes until
// there are 201 entries; then the oldest 101 are erased and 100 stay. Both lists are trimmed
// separately.
void TestShard::keepWithinLimit()
{
    if (!m_historyLimit) return;
    // The older half goes once the limit is passed twice over, so that trimming costs little.
    if (m_transcript.size() > 2 * m_historyLimit)
        m_transcript.erase(m_transcript.begin(), m_transcript.end() - static_cast<long>(m_historyLimit));
    if (m_received.size() > 2 * m_historyLimit)
        m_received.erase(m_received.begin(), m_received.end() - static_cast<long>(m_historyLimit));
}

// Deadlines inside the scenario follow the clock given by the test, if there is one.
uint64_t TestShard::now() const { return m_clock ? m_clock->monotonicMs() : steadyMs(); }

// On the real clock a step's time-out only guards against a client that hangs, so it is scaled by
// the machine's factor; on a test's manual clock it is exact.
uint64_t TestShard::deadlineAfter(uint32_t timeoutMs) const
{
    if (timeoutMs == kWaitForever) return kNoDeadline;
    return now() + (m_clock ? timeoutMs : testkit::hangGuardMs(timeoutMs));
}

// Says whether waiting may go on and for how long at a time. With 7 ms left the slice is 7,
// otherwise at most kWaitSliceMs. False means either a stop or a passed deadline; callers look at
// m_stopping to tell which.
bool TestShard::waitLeft(uint64_t deadline, uint32_t& slice) const
{
    if (m_stopping) return false;
    slice = kWaitSliceMs;
    if (deadline == kNoDeadline) return true;
    uint64_t t = now();
    if (t >= deadline) return false;
    if (deadline - t < slice) slice = static_cast<uint32_t>(deadline - t);
    return true;
}

// Takes m_mutex itself, so it must not be called while the lock is held: a std::mutex cannot be
// locked twice by one thread.
void TestShard::note(const std::string& line)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_transcript.push_back(line);
    keepWithinLimit();
}

// The first failure is the one reported, since later ones tend to follow from it; all of them
// reach the transcript. It returns false so that a step can end with "return fail(...)". note()
// comes before the lock because it takes the same mutex.
bool TestShard::fail(const std::string& why)
{
    note("error: " + why);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_failure.empty()) m_failure = why;
    return false;
}

bool TestShard::run(const Scenario& scenario)
{
    bool ok = play(scenario);
    // The result and the done mark are set under one lock, so a thread that sees m_done also sees
    // the m_ok that belongs to it.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ok = ok;
    m_done = true;
    return ok;
}

void TestShard::start(const Scenario& scenario)
{
    // The scenario is copied into the thread, as the caller's may be gone before the steps have
    // been played.
    m_thread = std::thread([this, scenario] { run(scenario); });
}

// Measures real time even when the scenario runs on a test's manual clock, which would not move
// while this thread sleeps. After a time-out the thread plays on, and wait() may be called again.
bool TestShard::wait(uint32_t timeoutMs)
{
    uint64_t deadline = steadyMs() + testkit::hangGuardMs(timeoutMs);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_done) break;
        }
        if (steadyMs() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // The mutex has been released by now; run() needs no more than to return, so the join is
    // short.
    if (m_thread.joinable()) m_thread.join();
    return succeeded();
}

bool TestShard::succeeded() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_done && m_ok;
}

std::string TestShard::failure() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failure;
}

std::string TestShard::leftAt() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_leftAt;
}

std::vector<std::string> TestShard::transcript() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_transcript;
}

// A copy made under the lock, so the caller can go through it while the shard's thread adds
// messages.
std::vector<Bytes> TestShard::received() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

int TestShard::messagesSent() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_messagesSent;
}

// Compares what the client has written to its socket with what the shard has read and finished
// with. True also comes back where there is nothing to wait for, such as no socket, an address
// that is not IPv4, a connection not established or one that is not the shard's current one, so a
// caller waiting for true is not held up.
bool TestShard::answeredAll(int clientFd) const
{
    if (clientFd < 0) return true;
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(clientFd, reinterpret_cast<sockaddr*>(&local), &length) != 0 || local.sin_family != AF_INET)
        return true;
    // What the client wrote to its socket: sent once (the kernel counts a resent byte twice) or
    // still waiting to be sent.
    tcp_info info{};
    // The earlier call has overwritten `length`, so it is set anew. getsockopt then stores how
    // much the kernel filled in, and the check below makes sure that this reaches the last field
    // used.
    length = sizeof info;
    constexpr uint8_t kEstablished = 1;
    if (::getsockopt(clientFd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
        length < offsetof(tcp_info, tcpi_bytes_retrans) + sizeof info.tcpi_bytes_retrans || info.tcpi_state != kEstablished)
        return true;
    // With 120 bytes sent, 20 of them again, and 30 still queued, the client has written 120 - 20
    // + 30 = 130.
    const uint64_t written = info.tcpi_bytes_sent - info.tcpi_bytes_retrans + info.tcpi_notsent_bytes;
    std::lock_guard<std::mutex> lock(m_mutex);
    // The settled count belongs to one connection. The client's local port is what the shard sees
    // as the peer's port, in network byte order until ntohs; 0 means that no connection is
    // current.
    if (m_clientPort == 0 || m_clientPort != ntohs(local.sin_port)) return true;
    return m_bytesSettled >= written;
}

// Port and count change under one lock, so answeredAll cannot compare a new connection with the
// count of the old one.
void TestShard::setConnection(uint16_t clientPort)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_clientPort = clientPort;
    m_bytesSettled = 0;
}

// m_bytesRead is the playing thread's own running count; this publishes it for other threads. Call
// it when everything read has been dealt with, or answeredAll would report an answer that is still
// to come.
void TestShard::settle()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bytesSettled = m_bytesRead;
}

std::array<int, 4> TestShard::walkPosition() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_walkPosition;
}

// All messages go out in one write, each in its own wire form. Each needs at least its id byte.
// The sent count grows after the whole write has succeeded. With `report` false a failed write is
// left for the caller to judge.
bool TestShard::sendMessages(const std::vector<Bytes>& messages, bool report)
{
    if (messages.empty()) return true;
    Bytes wire;
    for (const Bytes& m : messages) {
        note("send " + idText(m[0]) + " length=" + std::to_string(m.size()));
        Bytes w = wireForm(m);
        wire.insert(wire.end(), w.begin(), w.end());
    }
    if (!writeWire(wire, {}, report)) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messagesSent += static_cast<int>(messages.size());
    return true;
}

bool TestShard::walk(const WalkPlan& plan, uint32_t timeoutMs)
{
    WalkServer server(plan);
    // Runs before the answers are sent, so a test that sees an answer arrive at the client already
    // finds the position and notes that go with it.
    auto keep = [&] {
        for (const std::string& line : server.takeNotes()) note(line);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_walkPosition = {server.x(), server.y(), server.z(), server.facing()};
    };
    std::vector<Bytes> first = server.start();
    keep();
    if (!sendMessages(first)) return false;
    while (!server.done()) {
        Bytes message;
        // The time-out applies to each message afresh, not to the walk as a whole.
        if (!nextMessage(message, timeoutMs)) return false;
        note("recv " + idText(message[0]) + " length=" + std::to_string(message.size()));
        std::vector<Bytes> answer = server.onClientMessage(message);
        keep();
        if (!sendMessages(answer)) return false;
    }
    return true;
}

// The playing thread replaces and advances m_game under this mutex, so the count is read under it
// too. Without a game stream it is 0.
int TestShard::keySwitches() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_game ? m_game->switches() : 0;
}

// Ends early in three ways: a failed step gives false, a client that left where a step allowed it
// gives true, and an answer that ended the road leads to a last wait for the client's close.
bool TestShard::play(const Scenario& scenario)
{
    m_roadEnded = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_leftAt.clear();
    }
    bool ok = true;
    for (const Step& s : scenario.steps) {
        if (!step(s, scenario)) {
            ok = false;
            break;
        }
        // The step counted as passed, but the client is gone, so the remaining steps would have no
        // one to talk to.
        if (!leftAt().empty()) break;
        if (m_roadEnded) {
            // The remaining steps are skipped. The wait borrows the time-out of the step that
            // ended the road, and its result decides the scenario's.
            Step close;
            close.kind = Step::WaitClose;
            close.timeoutMs = s.timeoutMs;
            ok = step(close, scenario);
            break;
        }
    }
    // A scenario that failed keeps no connection open: the client sees the server go.
    if (m_client) m_client->close();
    setConnection(0);
    return ok;
}

// Reads what the client sent within the time-out; the bytes are deciphered by the mode.
TestShard::Read TestShard::readSome(uint32_t timeoutMs)
{
    if (!m_client) return Read::Closed;
    platform::SocketReadiness r = m_client->poll(false, timeoutMs);
    // A poll that reports failure still goes on to recv, whose status tells an ended connection
    // from one with nothing to read.
    if (!r.readable && !r.failed) return Read::Nothing;
    uint8_t buffer[4096];
    platform::IoResult io = m_client->recv(buffer, sizeof buffer);
    if (io.status == platform::IoStatus::Closed || io.status == platform::IoStatus::Error) return Read::Closed;
    if (io.status != platform::IoStatus::Ok) return Read::Nothing;
    m_bytesRead += io.bytes;
    Bytes bytes(buffer, buffer + io.bytes);
    // Before a login or game step it is not known which cipher applies, and the seed itself comes
    // in clear, so the bytes are stored as received.
    if (m_mode == Mode::Clear) {
        m_pendingRaw.insert(m_pendingRaw.end(), bytes.begin(), bytes.end());
        return Read::Data;
    }
    {
        // Each byte must pass the decipherer once and in order of arrival, because its state moves
        // on with the stream. The lock is for keySwitches, which reads the same object.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_mode == Mode::Login) m_login->apply(bytes.data(), bytes.size());
        else m_game->apply(bytes.data(), bytes.size());
    }
    m_framer.add(bytes.data(), bytes.size());
    return Read::Data;
}

TestShard::Next TestShard::readMessage(Bytes& out, uint32_t timeoutMs)
{
    return readMessageUntil(out, deadlineAfter(timeoutMs), kNoDeadline);
}

// Hands out messages that are already framed before it looks at any deadline. Failed has been
// recorded through fail(), while Closed and Quiet have not: their meaning is left to the caller.
// If both times have passed, the deadline wins over quietAt.
TestShard::Next TestShard::readMessageUntil(Bytes& out, uint64_t deadline, uint64_t quietAt)
{
    for (;;) {
        if (m_framer.next(out)) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_received.push_back(out);
            keepWithinLimit();
            return Next::Message;
        }
        if (m_framer.broken()) {
            fail("the client's stream cannot be framed");
            return Next::Failed;
        }
        uint32_t slice = 0;
        if (!waitLeft(deadline, slice)) {
            fail(m_stopping ? "the shard was stopped" : "no message from the client in time");
            return Next::Failed;
        }
        if (quietAt != kNoDeadline) {
            const uint64_t t = now();
            if (t >= quietAt) return Next::Quiet;
            if (quietAt - t < slice) slice = static_cast<uint32_t>(quietAt - t);
        }
        // Every message read is done with (the step that asked for it has answered it): the
        // shard waits for more.
        if (m_pendingRaw.empty()) settle();
        // Data and Nothing both go round again, since the bytes read may be no more than a part of
        // a message.
        if (readSome(slice) == Read::Closed) return Next::Closed;
    }
}

// For a step with a leftHere text, the client's close at this point is a permitted end. It also
// returns false then, but with `left` set, so callers return `left` as the step's result. Without
// that text a close is a failure.
bool TestShard::stepMessage(const Step& s, Bytes& out, bool& left)
{
    left = false;
    if (s.leftHere.empty()) return nextMessage(out, s.timeoutMs);
    const Next next = readMessage(out, s.timeoutMs);
    if (next != Next::Closed) return next == Next::Message;
    note("the client closed the connection " + s.leftHere);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_leftAt = s.leftHere;
    left = true;
    return false;
}

// The strict form: a close is an error. Failed was already recorded where it arose, and Quiet
// cannot come, because readMessage passes no quiet time.
bool TestShard::nextMessage(Bytes& out, uint32_t timeoutMs)
{
    switch (readMessage(out, timeoutMs)) {
    case Next::Message:
        return true;
    case Next::Closed:
        return fail("the client closed the connection");
    case Next::Failed:
    case Next::Quiet:
        break;
    }
    return false;
}

bool TestShard::playWorld(const Step& s)
{
    // The maker gets a copy of all messages kept so far, so a world can be built from what the
    // client has already sent.
    std::unique_ptr<WorldSession> world = s.world ? s.world(received()) : nullptr;
    if (!world) return fail("no world to play");
    note("world: playing");
    // The result is held back because leave() must follow every outcome, and the notes it may add
    // are collected after it.
    const bool ok = playWorldUntilItEnds(*world, s);
    // However the play ended, the player has left the world.
    world->leave();
    for (const std::string& line : world->takeNotes()) note(line);
    return ok;
}

// Plays until the client closes, which is the good end, or until it is silent for the step's
// time-out. The silence is measured from the last message; the world's own turns do not renew it.
bool TestShard::playWorldUntilItEnds(WorldSession& world, const Step& s)
{
    auto keep = [&] {
        for (const std::string& line : world.takeNotes()) note(line);
        const WorldPlayer& p = world.world().player;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_walkPosition = {p.x, p.y, p.z, p.facing};
    };
    std::vector<Bytes> first = world.takeSent();
    // A world that keeps time takes its first turn at once, and then one every kWorldTurnMs of the
    // shard's clock, at fixed times: the client's messages do not put a turn off (on a test's
    // manual clock, a turn due by the time the test waits for it comes, however late the shard's
    // thread read the client's last message).
    if (world.keepsTime())
        for (Bytes& m : world.onTime(now())) first.push_back(std::move(m));
    keep();
    // Sends the world's messages: Sent, or Gone when the client had closed its end meanwhile (the
    // play is over, as at a close read), or Failed.
    enum class Answer { Sent, Gone, Failed };
    auto answer = [&](const std::vector<Bytes>& messages) {
        // The failure is not reported yet: a write also fails when the client has just left, and
        // that ends the play well.
        if (sendMessages(messages, false)) return Answer::Sent;
        if (clientClosedMeanwhile()) return Answer::Gone;
        fail("cannot write to the client");
        return Answer::Failed;
    };
    if (Answer a = answer(first); a != Answer::Sent) return a == Answer::Gone;
    uint64_t silence = deadlineAfter(s.timeoutMs);
    // The first turn has been taken above, so the next one is a full interval away. A world
    // without time never gets a Quiet.
    uint64_t turn = world.keepsTime() ? now() + kWorldTurnMs : kNoDeadline;
    for (;;) {
        Bytes message;
        switch (readMessageUntil(message, silence, turn)) {
        case Next::Message:
            break;
        case Next::Quiet: {
            // Missed turns are not made up one by one. If a turn was due at 1000 and it is now
            // 1250, `turn` moves to 1300 and onTime is called once, with 1250.
            const uint64_t t = now();
            while (turn <= t) turn += kWorldTurnMs;
            std::vector<Bytes> timed = world.onTime(t);
            keep();
            if (Answer a = answer(timed); a != Answer::Sent) return a == Answer::Gone;
            continue;
        }
        case Next::Closed:
            note("client closed");
            return true;
        case Next::Failed:
            return false;
        }
        silence = deadlineAfter(s.timeoutMs);
        note("recv " + idText(message[0]) + " length=" + std::to_string(message.size()));
        std::vector<Bytes> answers = world.onClientMessage(message);
        keep();
        if (Answer a = answer(answers); a != Answer::Sent) return a == Answer::Gone;
    }
}

// Called after a failed write. Bytes the client sent before closing may still lie in front of the
// end of the stream, so they are read away first; they get no answer. A round of 100 ms with
// nothing to read means that the client has not closed.
bool TestShard::clientClosedMeanwhile()
{
    // Up to a second of what the client still sent, then its end of the stream, or nothing.
    for (int i = 0; i < 10; ++i) {
        switch (readSome(100)) {
        case Read::Closed:
            note("client closed while the world answered it");
            return true;
        case Read::Nothing:
            return false;
        case Read::Data:
            break;
        }
    }
    return false;
}

// Only the game stream is compressed; replies in the login and clear modes go as they are.
Bytes TestShard::wireForm(const Bytes& message) const
{
    return m_mode == Mode::Game ? huffmanEncode(message) : message;
}

// Cuts are offsets from the start, in rising order; one beyond the end is moved to the end, and
// one that does not pass the last is skipped. For 10 bytes and the splits 3, 3, 50 the pieces are
// 0 to 2 and 3 to 9. An empty wire form sends nothing and succeeds.
bool TestShard::writeWire(const Bytes& wire, const std::vector<size_t>& splits, bool report)
{
    if (!m_client) return fail("no client to send to");
    size_t at = 0;
    std::vector<size_t> cuts = splits;
    cuts.push_back(wire.size());
    for (size_t cut : cuts) {
        if (cut > wire.size()) cut = wire.size();
        if (cut <= at) continue;
        if (at > 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));  // give each piece its own read
        // sendAll gets the whole piece and a fixed limit of its own, scaled for the machine,
        // independent of the step's time-out.
        if (!m_client->sendAll(wire.data() + at, cut - at, testkit::hangGuardMs(5000u)))
            return report ? fail("cannot write to the client") : false;
        at = cut;
    }
    return true;
}

bool TestShard::step(const Step& s, const Scenario& scenario)
{
    switch (s.kind) {
    case Step::Accept: {
        // The old connection goes first: the loop below runs for as long as m_client is empty.
        m_client.reset();
        setConnection(0);
        const uint64_t deadline = deadlineAfter(s.timeoutMs);
        for (uint32_t slice = 0; !m_client;) {
            if (!waitLeft(deadline, slice)) return fail(m_stopping ? "the shard was stopped" : "no client connected in time");
            m_client = m_listener.accept(slice);
        }
        // The count starts again before the new port is published, so settle() cannot carry the
        // old connection's bytes over.
        m_bytesRead = 0;
        setConnection(m_client->peerPort());
        m_mode = Mode::Clear;
        m_pendingRaw.clear();
        // A fresh framer drops half a message, or the broken mark, left by the previous
        // connection.
        m_framer = MessageFramer();
        m_login.reset();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_game.reset();
        }
        note("accept");
        return true;
    }
    case Step::Seed: {
        const uint64_t deadline = deadlineAfter(s.timeoutMs);
        // The four bytes may arrive in several reads. They are collected here only in the clear
        // mode that accept sets, so this step belongs before login or game.
        while (m_pendingRaw.size() < 4) {
            uint32_t slice = 0;
            if (!waitLeft(deadline, slice) || readSome(slice) == Read::Closed) return fail("no seed in time");
        }
        // The first byte is the highest: 7F 00 00 01 gives 0x7F000001.
        m_seed = (static_cast<uint32_t>(m_pendingRaw[0]) << 24) | (static_cast<uint32_t>(m_pendingRaw[1]) << 16) |
                 (static_cast<uint32_t>(m_pendingRaw[2]) << 8) | m_pendingRaw[3];
        // Anything behind the seed came in the same read but already belongs to the enciphered
        // stream, so it stays for the login or game step.
        m_pendingRaw.erase(m_pendingRaw.begin(), m_pendingRaw.begin() + 4);
        char line[32];
        std::snprintf(line, sizeof line, "seed 0x%08X", m_seed);
        note(line);
        if (s.checkValue && m_seed != s.value) return fail("the seed is not the expected one");
        return true;
    }
    case Step::Login:
    case Step::Game: {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (s.kind == Step::Login) {
                m_mode = Mode::Login;
                m_login = std::make_unique<LoginDecipher>(m_seed, m_keys);
                // Bytes that arrived along with the seed go through first, so that the keystream
                // begins at the stream's first byte. Here the login decipherer depends on the
                // seed, the game decipherer on the keys alone.
                m_login->apply(m_pendingRaw.data(), m_pendingRaw.size());
            } else {
                m_mode = Mode::Game;
                m_game = std::make_unique<GameDecipher>(m_keys);
                m_game->apply(m_pendingRaw.data(), m_pendingRaw.size());
            }
        }
        m_framer.add(m_pendingRaw.data(), m_pendingRaw.size());
        m_pendingRaw.clear();
        note(s.kind == Step::Login ? "login stream" : "game stream");
        return true;
    }
    case Step::Expect: {
        Bytes message;
        // Messages from the ignored set are noted and passed over; each read starts the time-out
        // again. Any other id than the expected one fails the step.
        for (;;) {
            bool left = false;
            if (!stepMessage(s, message, left)) return left;
            note("recv " + idText(message[0]) + " length=" + std::to_string(message.size()));
            if (message[0] == s.id) return true;
            if (!scenario.ignored.count(message[0]))
                return fail("expected message " + idText(s.id) + ", got " + idText(message[0]));
        }
    }
    case Step::Converse: {
        for (bool done = false; !done;) {
            Bytes message;
            bool left = false;
            if (!stepMessage(s, message, left)) return left;
            note("recv " + idText(message[0]) + " length=" + std::to_string(message.size()));
            if (scenario.ignored.count(message[0])) continue;
            // The callback sets `done` to end the talk; its replies are still sent before the loop
            // looks at that. Ignored messages do not reach it.
            std::vector<Bytes> replies = s.converse ? s.converse(message, done) : std::vector<Bytes>{};
            for (const Bytes& r : replies) {
                note("send " + idText(r[0]) + " length=" + std::to_string(r.size()));
                if (!writeWire(wireForm(r), {})) return false;
                std::lock_guard<std::mutex> lock(m_mutex);
                ++m_messagesSent;
            }
        }
        return true;
    }
    case Step::Send: {
        note("send " + idText(s.bytes[0]) + " length=" + std::to_string(s.bytes.size()));
        if (!writeWire(wireForm(s.bytes), s.splits)) return false;
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_messagesSent;
        return true;
    }
    // Reads nothing itself: it answers the last message kept in m_received, or an empty one if
    // there is none. The callback may send several replies and may end the road, which play() acts
    // on after this step.
    case Step::Answer: {
        Bytes last;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_received.empty()) last = m_received.back();
        }
        bool ends = false;
        std::vector<Bytes> replies = s.answer ? s.answer(last, ends) : std::vector<Bytes>{};
        for (const Bytes& r : replies) {
            note("send " + idText(r[0]) + " length=" + std::to_string(r.size()));
            if (!writeWire(wireForm(r), {})) return false;
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_messagesSent;
        }
        if (ends) note("the road ends here");
        m_roadEnded = ends;
        return true;
    }
    case Step::SendGroup: {
        // The messages are put between 33 01 and 33 00. Each is brought to wire form by itself,
        // since each needs its own end code in the game mode, and then all are joined, so the
        // splits count from the start of the bracket.
        Bytes wire = wireForm(Bytes{0x33, 0x01});
        note("send 0x33 group start");
        for (const Bytes& m : s.group) {
            note("send " + idText(m[0]) + " length=" + std::to_string(m.size()));
            Bytes w = wireForm(m);
            wire.insert(wire.end(), w.begin(), w.end());
        }
        Bytes end = wireForm(Bytes{0x33, 0x00});
        wire.insert(wire.end(), end.begin(), end.end());
        note("send 0x33 group end");
        if (!writeWire(wire, s.splits)) return false;
        std::lock_guard<std::mutex> lock(m_mutex);
        // The two bracket messages are not counted: a group of three adds 3.
        m_messagesSent += static_cast<int>(s.group.size());
        return true;
    }
    case Step::CloseMid: {
        Bytes wire = wireForm(s.bytes);
        // Counts bytes of the wire form, so in the game mode the cut falls in the compressed data.
        // A value beyond the end sends the whole message before the close.
        size_t keep = s.keep < wire.size() ? s.keep : wire.size();
        note("send " + idText(s.bytes[0]) + " cut after " + std::to_string(keep) + " bytes, then close");
        if (!writeWire(Bytes(wire.begin(), wire.begin() + static_cast<long>(keep)), {})) return false;
        m_client->close();
        setConnection(0);
        return true;
    }
    case Step::Close:
        note("close");
        if (m_client) m_client->close();
        setConnection(0);
        return true;
    case Step::Walk:
        return walk(s.walk, s.timeoutMs);
    case Step::Play:
        return playWorld(s);
    case Step::WaitClose: {
        const uint64_t deadline = deadlineAfter(s.timeoutMs);
        for (;;) {
            uint32_t slice = 0;
            if (!waitLeft(deadline, slice))
                return fail(m_stopping ? "the shard was stopped" : "the client did not close the connection in time");
            // What the client still sends is passed over here.
            settle();
            platform::SocketReadiness r = m_client->poll(false, slice);
            if (!r.readable && !r.failed) continue;
            uint8_t buffer[4096];
            platform::IoResult io = m_client->recv(buffer, sizeof buffer);
            // An error, such as a reset connection, is as good an end as an orderly close: in both
            // cases the client is gone.
            if (io.status == platform::IoStatus::Closed || io.status == platform::IoStatus::Error) {
                note("client closed");
                return true;
            }
            // These bytes are not deciphered or framed, only counted, so that the settle() of the
            // next round covers them and answeredAll does not wait for an answer to them.
            if (io.status == platform::IoStatus::Ok) m_bytesRead += io.bytes;
        }
    }
    }
    // Reached for a kind that the switch does not handle, as each case above returns by itself.
    return fail("unknown step");
}

}  // namespace shard
