/*
 * Derives key values from a seed, stores them in a file of fixed size and layout, and loads them
 * back. The writer and the reader walk the same fields in the same order with nothing between them
 * to mark their places, so a change to one must be made in the other and in the size constant. The
 * reader fills a local value and hands it over at the end, so a failed read leaves the caller's
 * values untouched.
 */
#include "datagen/keyfile_writer.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace datagen {

namespace {

// The layout, little-endian: "ZQNETKEY", uint16 version 1, uint16 0, keys (25 x 6 bytes), first IV
// table (25 x 16), second IV table (25 x 16), M1-M4 (uint16), K1-K3 (uint32), F, B, S, N, lead-in
// (uint32): 1002 bytes.
constexpr char kMagic[] = "ZQNETKEY";
// The sum is 8 + 2 + 2 for the head, 150 + 400 + 400 for the tables, 8 + 12 for masks and steps
// and 5 x 4 for the last numbers.
constexpr size_t kSize = 1002;

void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// xorshift32: small, fixed and good enough to make key material that looks random.
struct Generator {
    // Must not be 0: shifts and XORs of 0 give 0 again, and all draws would be 0.
    uint32_t state;
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
};

}  // namespace

KeyFileValues makeKeyFileValues(uint32_t seed, uint32_t bytesPerKey)
{
    // The multiplier is odd, so under wrapping 32-bit arithmetic distinct seeds give distinct
    // states, and exactly one seed lands on 0, which the next line replaces.
    Generator g{seed * 2654435761u + 0x9E3779B9u};
    if (g.state == 0) g.state = 1;
    KeyFileValues v;
    // The order of the draws is part of the result. A draw added, removed or moved changes the
    // values made after it for the same seed.
    for (auto& key : v.keys)
        for (auto& b : key) b = static_cast<uint8_t>(g.next());
    for (auto& iv : v.firstIv)
        for (auto& b : iv) b = static_cast<uint8_t>(g.next());
    for (auto& iv : v.secondIv)
        for (auto& b : iv) b = static_cast<uint8_t>(g.next());
    for (auto& m : v.masks) m = static_cast<uint16_t>(g.next());
    for (auto& k : v.steps) k = g.next();
    v.keyCount = 19 + g.next() % 7;   // 19-25
    v.firstKey = g.next() % v.keyCount;
    // Gives 1 to keyCount - 1, so with 19 keys the step is 1-18 and never a whole turn round the
    // keys. It needs keyCount, which must be drawn first.
    v.keyStep = 1 + g.next() % (v.keyCount - 1);
    v.bytesPerKey = bytesPerKey ? bytesPerKey : 1;
    v.leadIn = g.next();
    return v;
}

bool writeKeyFile(const std::string& path, const KeyFileValues& v)
{
    std::vector<uint8_t> out;
    // Copies the 8 letters without the zero that ends the array.
    out.insert(out.end(), kMagic, kMagic + 8);
    put16(out, 1);
    put16(out, 0);
    for (const auto& key : v.keys) out.insert(out.end(), key, key + 6);
    for (const auto& iv : v.firstIv) out.insert(out.end(), iv, iv + 16);
    for (const auto& iv : v.secondIv) out.insert(out.end(), iv, iv + 16);
    for (uint16_t m : v.masks) put16(out, m);
    for (uint32_t k : v.steps) put32(out, k);
    put32(out, v.firstKey);
    put32(out, v.bytesPerKey);
    put32(out, v.keyStep);
    put32(out, v.keyCount);
    put32(out, v.leadIn);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(file);
}

bool writeKeyFile(const std::string& path, uint32_t seed, uint32_t bytesPerKey)
{
    return writeKeyFile(path, makeKeyFileValues(seed, bytesPerKey));
}

bool readKeyFile(const std::string& path, KeyFileValues& out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The exact size is settled here, so the reads below need no bounds checks of their own.
    if (bytes.size() != kSize) return false;
    for (int i = 0; i < 8; ++i)
        if (bytes[i] != static_cast<uint8_t>(kMagic[i])) return false;
    size_t at = 8;
    auto u16 = [&] {
        uint16_t v = static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
        at += 2;
        return v;
    };
    auto u32 = [&] {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
        at += 4;
        return v;
    };
    if (u16() != 1) return false;
    // Moves past the second header number without looking at its value.
    u16();
    KeyFileValues v;
    for (auto& key : v.keys)
        for (auto& b : key) b = bytes[at++];
    for (auto& iv : v.firstIv)
        for (auto& b : iv) b = bytes[at++];
    for (auto& iv : v.secondIv)
        for (auto& b : iv) b = bytes[at++];
    for (auto& m : v.masks) m = u16();
    for (auto& k : v.steps) k = u32();
    v.firstKey = u32();
    v.bytesPerKey = u32();
    v.keyStep = u32();
    v.keyCount = u32();
    v.leadIn = u32();
    out = v;
    return true;
}

}  // namespace datagen
