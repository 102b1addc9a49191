// ShardPing: the shard list's round-trip measurement over UDP. Twenty numbered 40-byte probes go to
// every shard's ping port; the echoes are read on the frame loop's passes without ever waiting, and
// each shard's score is the sum of its twenty round trips (200 for each probe without an answer).
// The ports are the configuration's ShardPingPort (the shards' echo port) and ShardPingLocalPort
// (the port the client binds; 0: any free one), both 12000 unless a local test shard asks for others.
// Only an echo from the shard's own address and ping port, naming a probe sent in this run and not
// answered yet, is taken.
#pragma once

#include "platform/udp_socket.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct ShardEntry;

class ShardPing {
public:
    static constexpr int kMaxShards = 32;
    static constexpr int kRounds = 20;
    static constexpr size_t kProbeBytes = 40;
    static constexpr uint32_t kSendGiveUpMs = 4000;
    static constexpr uint32_t kReceiveMs = 8000;
    static constexpr uint32_t kMissingScore = 200;
    // The datagrams one Poll reads at most: a flood of the local port cannot hold a frame, and the
    // twenty echoes of every shard still fit a few frames.
    static constexpr int kReadsPerPoll = 64;

    // What a run ran into; the screen shows the first three as message boxes, the fourth once a run.
    enum class Trouble { None, SocketFailed, BindFailed, SendStalled, BogusReply };

    ShardPing() = default;
    ShardPing(const ShardPing&) = delete;
    ShardPing& operator=(const ShardPing&) = delete;

    // Starts a run over the shards (at most kMaxShards) at time `now` (ms): the socket opened and
    // bound, the probes sent as far as the system takes them. False when no run could start
    // (trouble() says why; the scores stay as they are).
    bool Start(const std::vector<ShardEntry>& shards, uint32_t now);
    // Sends what is left to send and reads the waiting echoes (at most kReadsPerPoll); true once the
    // run is over (every probe answered, or kReceiveMs after the last send). Never waits.
    bool Poll(uint32_t now);
    bool running() const { return m_running; }
    // Ends a run at once, the socket closed.
    void Cancel();

    // Writes the finished run's scores into the shards it measured (the first kMaxShards).
    void Score(std::vector<ShardEntry>& shards) const;
    // The score of shard i of the last run: its round trips and 200 for each missing one, at most 65535.
    uint16_t ScoreOf(int shard) const;

    // One datagram as the run reads it: true when it was taken as an answer.
    bool TakeReply(uint32_t fromAddress, uint16_t fromPort, const uint8_t* data, size_t length, uint32_t now);

    // Troubles met since the last call, oldest first; emptied by the call.
    std::vector<Trouble> TakeTroubles();
    // The run's socket, for a caller that may wait for echoes (a test; never the main thread).
    const platform::UdpSocket& socket() const { return m_socket; }

private:
    void sendSome(uint32_t now);
    void note(Trouble t);

    platform::UdpSocket m_socket;
    bool m_running = false;
    bool m_sending = false;
    int m_count = 0;
    uint32_t m_addresses[kMaxShards] = {};
    uint16_t m_port = 0;
    // The next probe to send, and when its first try was made (0: not tried yet).
    int m_nextRound = 0;
    int m_nextShard = 0;
    uint32_t m_firstTry = 0;
    bool m_tried = false;
    uint32_t m_receiveStart = 0;
    int m_outstanding = 0;
    bool m_bogusShown = false;
    // Datagrams ignored in this run: the first is logged, the count once when the run ends.
    int m_ignored = 0;
    void ignored(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    uint32_t m_sentAt[kMaxShards][kRounds] = {};
    uint32_t m_roundTrip[kMaxShards][kRounds] = {};
    bool m_sent[kMaxShards][kRounds] = {};
    bool m_answered[kMaxShards][kRounds] = {};
    std::vector<Trouble> m_troubles;
};
