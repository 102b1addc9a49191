// Fuzz target for the shard ping's echoes (frontend/shard_ping.h): byte 0 picks how many shards a
// run measures (0-3, or 33: more than the 32 measured); the rest is a list of datagrams {sender,
// length, bytes}, the sender byte choosing the address (one of the shards' or a stranger's) and the
// port (the shards' echo port or another). Each is read as the run reads an echo, at a time that
// grows by the sender byte; then the run's scores are taken and the run ends.
#include "config/config.h"
#include "frontend/shard_list.h"
#include "frontend/shard_ping.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

volatile unsigned g_sink;
constexpr uint16_t kEchoPort = 9;  // the discard port: the probes go nowhere

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool once = [] {
        config().ShardPingPort = kEchoPort;
        config().ShardPingLocalPort = 0;
        return true;
    }();
    (void)once;
    if (size < 1) return 0;
    const int count = data[0] % 5 == 4 ? 33 : data[0] % 4;
    std::vector<ShardEntry> shards(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) shards[static_cast<size_t>(i)].address = 0x7F000001u + static_cast<uint32_t>(i % 3);
    ShardPing ping;
    uint32_t now = 1000;
    if (!ping.Start(shards, now)) return 0;
    size_t at = 1;
    while (at + 2 <= size) {
        uint8_t sender = data[at];
        size_t length = data[at + 1];
        at += 2;
        if (length > size - at) length = size - at;
        uint32_t from = 0x7F000001u + (sender & 0x03);
        uint16_t port = (sender & 0x04) ? kEchoPort + 1 : kEchoPort;
        now += sender;
        g_sink = g_sink + (ping.TakeReply(from, port, data + at, length, now) ? 1u : 0u);
        at += length;
    }
    ping.Poll(now);
    ping.Score(shards);
    for (int i = 0; i < count; ++i) g_sink = g_sink + ping.ScoreOf(i);
    g_sink = g_sink + static_cast<unsigned>(ping.TakeTroubles().size());
    ping.Cancel();
    return 0;
}
