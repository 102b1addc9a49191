// The transport's hot paths: Huffman decoding of server traffic, framing of many small messages
// (loose, and held in one 0x33 group that fills the buffer), and the game-stream cipher. Each reports its rate and its ratio to a plain baseline over the
// same bytes (memcpy for decoding, OpenSSL's raw CFB64 for the cipher).
#include "net/game_stream_cipher.h"
#include "net/huffman.h"
#include "net/key_material.h"
#include "net/receive_path.h"
#include "shard/shard_protocol.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void push16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}
void push32(Bytes& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
}

// A few MB of what a game server sends in a busy place: mobiles moving, items, step answers,
// speech in 8-bit and UTF-16 text.
std::vector<Bytes> serverMessages(size_t totalBytes)
{
    std::mt19937 rng(42);
    const char* words[] = {"hail", "traveller", "the", "market", "is", "open", "guards", "sell", "bank", "north"};
    std::vector<Bytes> out;
    size_t total = 0;
    while (total < totalBytes) {
        Bytes m;
        switch (rng() % 6) {
        case 0: {  // mobile moved
            m.push_back(0x77);
            push32(m, 0x00001000 + rng() % 64);
            push16(m, 0x0190);
            push16(m, uint16_t(1400 + rng() % 40));
            push16(m, uint16_t(1600 + rng() % 40));
            m.push_back(0);
            m.push_back(uint8_t(rng() % 8));
            push16(m, 0x83EA);
            m.push_back(0);
            m.push_back(1);
            break;
        }
        case 1: {  // world item
            m = {0x1A, 0, 0};
            push32(m, 0x40000000 + rng() % 4096);
            push16(m, uint16_t(0x0EED + rng() % 16));
            push16(m, uint16_t(1400 + rng() % 40));
            push16(m, uint16_t(1600 + rng() % 40));
            m.push_back(0);
            break;
        }
        case 2:
            m = {0x22, uint8_t(rng()), 1};
            break;
        case 3:
        case 4: {  // speech
            m = {0x1C, 0, 0};
            push32(m, 0x00001000 + rng() % 64);
            push16(m, 0x0190);
            m.push_back(0);
            push16(m, 0x0035);
            push16(m, 3);
            const char* name = "Someone";
            Bytes field(30, 0);
            std::memcpy(field.data(), name, std::strlen(name));
            m.insert(m.end(), field.begin(), field.end());
            for (int w = 0, n = 3 + rng() % 8; w < n; ++w) {
                const char* word = words[rng() % 10];
                m.insert(m.end(), word, word + std::strlen(word));
                m.push_back(' ');
            }
            m.push_back(0);
            break;
        }
        default: {  // UTF-16 speech
            m = {0xAE, 0, 0};
            push32(m, 0x00001000 + rng() % 64);
            push16(m, 0x0190);
            m.push_back(0);
            push16(m, 0x0035);
            push16(m, 3);
            m.insert(m.end(), {'E', 'N', 'U', 0});
            Bytes field(30, 0);
            m.insert(m.end(), field.begin(), field.end());
            for (int w = 0, n = 2 + rng() % 6; w < n; ++w) {
                for (const char* c = words[rng() % 10]; *c; ++c) push16(m, uint16_t(*c));
                push16(m, ' ');
            }
            push16(m, 0);
            break;
        }
        }
        if (shard::messageLength(m[0]) == shard::kVariable) {
            m[1] = uint8_t(m.size() >> 8);
            m[2] = uint8_t(m.size());
        }
        total += m.size();
        out.push_back(std::move(m));
    }
    return out;
}

struct Traffic {
    Bytes plain;
    Bytes compressed;
    Traffic()
    {
        for (const Bytes& m : serverMessages(4 << 20)) {
            plain.insert(plain.end(), m.begin(), m.end());
            Bytes c = shard::huffmanEncode(m);
            compressed.insert(compressed.end(), c.begin(), c.end());
        }
    }
};

const Traffic& traffic()
{
    static const Traffic t;
    return t;
}

double memcpyNs(const Bytes& src, int rounds)
{
    Bytes dst(src.size());
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        std::memcpy(dst.data(), src.data(), src.size());
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / rounds;
}

// Decodes the compressed traffic the way the receive path does: 64 KB of output at a time.
void BM_HuffmanDecode(benchmark::State& state)
{
    const Traffic& t = traffic();
    Bytes out(65536);
    double total = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        size_t at = 0, produced = 0;
        uint8_t bit = 0;
        while (at < t.compressed.size()) {
            HuffmanDecodeResult r = huffmanDecode(t.compressed.data() + at, t.compressed.size() - at, bit, out.data(),
                                                  out.size());
            at += r.bytesConsumed;
            bit = r.bitPosition;
            produced += r.produced;
            if (r.produced == 0) break;
        }
        benchmark::DoNotOptimize(produced);
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        ++rounds;
    }
    state.SetBytesProcessed(int64_t(t.plain.size()) * state.iterations());
    state.counters["ratio_to_memcpy"] = (total / double(rounds)) / memcpyNs(t.plain, 20);
    state.counters["compression"] = double(t.compressed.size()) / double(t.plain.size());
}
BENCHMARK(BM_HuffmanDecode)->Unit(benchmark::kMillisecond);

class NullSink : public PacketSink {
public:
    void OnPacket(const PacketView& m) override { count += m.length; }
    size_t count = 0;
};

// Frames a stream of many small messages through the receive path, 64 KB per pass.
void BM_FramingSmallMessages(benchmark::State& state)
{
    Bytes stream;
    std::mt19937 rng(7);
    while (stream.size() < (2 << 20)) {
        switch (rng() % 4) {
        case 0: stream.insert(stream.end(), {0x22, uint8_t(rng()), 1}); break;
        case 1: stream.push_back(0x29); break;
        case 2: stream.insert(stream.end(), {0x1C, 0, 6, 'h', 'i', 0}); break;
        default: stream.insert(stream.end(), {0x2C, 1}); break;
        }
    }
    ReceivePath path;
    NullSink sink;
    for (auto _ : state) {
        size_t at = 0;
        while (at < stream.size()) {
            at += path.feed(stream.data() + at, uint32_t(std::min<size_t>(stream.size() - at, path.receiveRoom())));
            path.ProcessInput(false, sink);
        }
    }
    benchmark::DoNotOptimize(sink.count);
    state.SetBytesProcessed(int64_t(stream.size()) * state.iterations());
}
BENCHMARK(BM_FramingSmallMessages)->Unit(benchmark::kMillisecond);

// One 0x33 group filling the 64 KB buffer with one-byte messages (start, 65532 times 0x29, end),
// fed in reads of 1460 bytes as a socket would hand them over: all held, then delivered at once.
// Each round is a new connection's first group, so the held list starts empty.
void BM_FramingOneByteGroup(benchmark::State& state)
{
    Bytes group = {0x33, 0x01};
    group.insert(group.end(), ReceivePath::kBufferSize - 4, 0x29);
    group.insert(group.end(), {0x33, 0x00});
    NullSink sink;
    for (auto _ : state) {
        ReceivePath path;
        for (size_t at = 0; at < group.size(); at += 1460) {
            path.feed(group.data() + at, uint32_t(std::min<size_t>(group.size() - at, 1460)));
            path.ProcessInput(false, sink);
        }
    }
    benchmark::DoNotOptimize(sink.count);
    state.SetBytesProcessed(int64_t(group.size()) * state.iterations());
}
BENCHMARK(BM_FramingOneByteGroup)->Unit(benchmark::kMillisecond);

NetKeyMaterial benchKeys(uint32_t bytesPerKey)
{
    NetKeyMaterial k;
    std::mt19937 rng(3);
    for (auto& key : k.keys)
        for (auto& b : key) b = uint8_t(rng());
    for (auto& iv : k.firstIv)
        for (auto& b : iv) b = uint8_t(rng());
    for (auto& iv : k.secondIv)
        for (auto& b : iv) b = uint8_t(rng());
    k.firstKey = 2;
    k.bytesPerKey = bytesPerKey;
    k.keyStep = 5;
    k.keyCount = 23;
    return k;
}

// The game stream with its key switching over 4 MB in flushes of 64 KB, against OpenSSL's CFB64
// alone over the same bytes and flushes. The argument is the byte count per key.
void BM_GameStreamCipher(benchmark::State& state)
{
    NetKeys::install(benchKeys(uint32_t(state.range(0))));
    Bytes data(4 << 20, 0x5A);
    double total = 0;
    int64_t rounds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        GameStreamCipher cipher;
        cipher.Init(true, 2);
        int32_t under = 0;
        for (size_t at = 0; at < data.size(); at += 65536) encipherGameStream(cipher, under, data.data() + at, 65536);
        benchmark::DoNotOptimize(data.data());
        total += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
        ++rounds;
    }
    // The baseline: one key, no switching.
    BF_KEY key;
    BF_set_key(&key, 6, NetKeys::current()->keys[2]);
    auto start = std::chrono::steady_clock::now();
    const int baselineRounds = 5;
    for (int r = 0; r < baselineRounds; ++r) {
        uint8_t iv[8] = {};
        int pos = 0;
        for (size_t at = 0; at < data.size(); at += 65536)
            BF_cfb64_encrypt(data.data() + at, data.data() + at, 65536, &key, iv, &pos, BF_ENCRYPT);
        benchmark::DoNotOptimize(data.data());
    }
    double raw = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() /
                 baselineRounds;
    state.SetBytesProcessed(int64_t(data.size()) * state.iterations());
    state.counters["ratio_to_raw_cfb64"] = (total / double(rounds)) / raw;
}
BENCHMARK(BM_GameStreamCipher)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
