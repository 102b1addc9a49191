/*
 * Measures how quickly each shard answers by sending numbered probes and timing the echoes. Start
 * opens the socket, copies the addresses and begins sending; each Poll sends what is left, passes
 * waiting datagrams to TakeReply and decides whether the run is over, after which Score writes the
 * results into the table. The state is kept in arrays by shard and round, so echoes may arrive in
 * any order. A send that fails does not hold up the caller: it is tried again on a later pass.
 */
#include "frontend/shard_ping.h"

#include "base/report.h"
#include "config/config.h"
#include "frontend/shard_list.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {
// Pins a configured value to the range of a port: 70000 becomes 65535, where a bare cast would
// give 4464.
uint16_t portOf(int32_t value) { return static_cast<uint16_t>(std::clamp<int32_t>(value, 0, 65535)); }
}  // namespace

void ShardPing::note(Trouble t) { m_troubles.push_back(t); }

std::vector<ShardPing::Trouble> ShardPing::TakeTroubles()
{
    std::vector<Trouble> out;
    out.swap(m_troubles);
    return out;
}

bool ShardPing::Start(const std::vector<ShardEntry>& shards, uint32_t now)
{
    Cancel();
    if (!m_socket.open()) {
        ZQReport::error("PingShards: no datagram socket (error %d).\n", m_socket.lastError());
        note(Trouble::SocketFailed);
        return false;
    }
    const uint16_t localPort = portOf(config().ShardPingLocalPort);
    if (!m_socket.bind(0, localPort)) {
        // Nothing was measured: the scores stay as they are.
        ZQReport::error("PingShards: cannot bind port %u (error %d).\n", localPort, m_socket.lastError());
        m_socket.close();
        note(Trouble::BindFailed);
        return false;
    }
    m_count = std::min(static_cast<int>(shards.size()), kMaxShards);
    // The addresses are copied so that the run does not read the table again. Position i is also
    // the shard index in the probe.
    for (int i = 0; i < m_count; ++i) m_addresses[i] = shards[static_cast<size_t>(i)].address;
    m_port = portOf(config().ShardPingPort);
    for (int i = 0; i < kMaxShards; ++i)
        for (int r = 0; r < kRounds; ++r) {
            m_sentAt[i][r] = 0;
            m_roundTrip[i][r] = 0;
            m_sent[i][r] = false;
            m_answered[i][r] = false;
        }
    m_nextRound = 0;
    m_nextShard = 0;
    m_tried = false;
    m_outstanding = 0;
    m_bogusShown = false;
    m_ignored = 0;
    m_running = true;
    m_sending = true;
    sendSome(now);
    return true;
}

void ShardPing::Cancel()
{
    // Tested before the state is cleared, and only for a live run, so repeated calls log the count
    // once.
    if (m_running && m_ignored > 1)
        ZQReport::warning("PingShards: %d datagrams ignored in this run (the first is logged above).\n", m_ignored);
    m_ignored = 0;
    m_running = false;
    m_sending = false;
    m_socket.close();
}

void ShardPing::ignored(const char* format, ...)
{
    if (++m_ignored > 1) return;
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    ZQReport::warning("%s", text);
}

// Goes through all shards once per round, so the probes of one shard are spread out. A failed send
// within the time limit leaves the shard and round unchanged, and the next pass tries the same
// probe again.
void ShardPing::sendSome(uint32_t now)
{
    const uint16_t local = m_socket.localPort();
    while (m_sending) {
        if (m_nextShard >= m_count) {
            m_nextShard = 0;
            ++m_nextRound;
        }
        // The count test matters with an empty table: the loop would otherwise send to address
        // slot 0.
        if (m_nextRound >= kRounds || m_count == 0) {
            m_sending = false;
            m_receiveStart = now;
            break;
        }
        uint8_t probe[kProbeBytes] = {};
        probe[0] = static_cast<uint8_t>(local >> 8);
        probe[1] = static_cast<uint8_t>(local & 0xFF);
        probe[2] = static_cast<uint8_t>(m_nextShard);
        probe[3] = static_cast<uint8_t>(m_nextRound);
        if (!m_tried) {
            m_tried = true;
            m_firstTry = now;
        }
        platform::IoResult sent = m_socket.sendTo(m_addresses[m_nextShard], m_port, probe, sizeof probe);
        if (sent.status == platform::IoStatus::Ok) {
            m_sentAt[m_nextShard][m_nextRound] = now;
            m_sent[m_nextShard][m_nextRound] = true;
            ++m_outstanding;
            ++m_nextShard;
            m_tried = false;
            continue;
        }
        if (now - m_firstTry <= kSendGiveUpMs) return;  // tried again on the next pass
        // The rest of this round is given up; its probes count as missing.
        ZQReport::warning("PingShards: couldn't send for 4 seconds (error %d).\n", m_socket.lastError());
        note(Trouble::SendStalled);
        // Makes the loop start the next round at shard 0 with a new four-second limit.
        m_nextShard = m_count;
        m_tried = false;
    }
}

bool ShardPing::TakeReply(uint32_t fromAddress, uint16_t fromPort, const uint8_t* data, size_t length, uint32_t now)
{
    if (!m_running) return false;
    // A datagram shorter than the index and the round reads as index -1.
    int index = length >= 4 ? static_cast<int8_t>(data[2]) : -1;
    int round = length >= 4 ? static_cast<int8_t>(data[3]) : -1;
    // Bytes of 128 and above read as negative, and both numbers are checked here before they index
    // an array.
    if (index < 0 || index >= m_count || round < 0 || round >= kRounds) {
        ignored("PingShards: bogus return ping (index %d, round %d, %zu bytes).\n", index, round, length);
        if (!m_bogusShown) {
            m_bogusShown = true;
            note(Trouble::BogusReply);
        }
        return false;
    }
    if (fromAddress != m_addresses[index] || fromPort != m_port) {
        ignored("PingShards: an echo for shard %d came from %u.%u.%u.%u:%u, not from the shard; ignored.\n", index, fromAddress >> 24, (fromAddress >> 16) & 0xFF, (fromAddress >> 8) & 0xFF,
                fromAddress & 0xFF, fromPort);
        return false;
    }
    if (!m_sent[index][round] || m_answered[index][round]) {
        ignored("PingShards: an echo of probe %d of shard %d that is not waiting; ignored.\n", round, index);
        return false;
    }
    m_answered[index][round] = true;
    // Times are those of the pass that sent and the pass that read; an echo read in the same
    // millisecond counts as 1.
    m_roundTrip[index][round] = std::max<uint32_t>(now - m_sentAt[index][round], 1);
    --m_outstanding;
    return true;
}

bool ShardPing::Poll(uint32_t now)
{
    if (!m_running) return true;
    if (m_sending) sendSome(now);
    uint8_t buffer[kProbeBytes];
    for (int reads = 0; reads < kReadsPerPoll; ++reads) {
        uint32_t from = 0;
        uint16_t port = 0;
        platform::IoResult got = m_socket.receiveFrom(buffer, sizeof buffer, from, port);
        if (got.status != platform::IoStatus::Ok) break;
        TakeReply(from, port, buffer, got.bytes, now);
    }
    if (m_sending) return false;
    // Probes given up in sendSome never raised m_outstanding, so they do not hold the run open.
    if (m_outstanding > 0 && now - m_receiveStart < kReceiveMs) return false;
    Cancel();
    return true;
}

// Eighteen answers of 50 ms and two missing probes give 900 + 400 = 1300; a shard that never
// answers gets 20 * 200 = 4000.
uint16_t ShardPing::ScoreOf(int shard) const
{
    if (shard < 0 || shard >= kMaxShards) return 0;
    uint32_t sum = 0;
    for (int r = 0; r < kRounds; ++r)
        sum += m_answered[shard][r] ? m_roundTrip[shard][r] : kMissingScore;
    return static_cast<uint16_t>(std::min<uint32_t>(sum, 65535));
}

// Scores go by position, so the table must still have the order it had at Start.
void ShardPing::Score(std::vector<ShardEntry>& shards) const
{
    int n = std::min(static_cast<int>(shards.size()), m_count);
    for (int i = 0; i < n; ++i) shards[static_cast<size_t>(i)].pingScore = ScoreOf(i);
}
