// The login keystream and the game stream with its key switching.
#include "net/game_stream_cipher.h"
#include "net/login_stream.h"
#include "net_test_util.h"
#include "shard/shard_protocol.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

using nettest::Bytes;
using nettest::hex;

namespace {

TEST(LoginStream, KeystreamFromASeed)
{
    struct Case {
        uint16_t masks[4];
        uint32_t steps[3];
        uint32_t r1, r2;
        const char* keystream;
    };
    // Worked by hand from the derivation and stepping rules for the seed 0x12345678.
    const Case cases[] = {
        {{0, 0, 0, 0}, {0, 0, 0}, 0xA9875678u, 0xEDCB1234u, "78 3C 9E CF 67 B3 59 AC"},
        {{0x1111, 0x2222, 0x3333, 0x4444}, {0x01020304u, 0x05060708u, 0x090A0B0Cu}, 0x8BA54769u, 0xDEF85670u,
         "69 B8 50 A4 5E A3 DD 62"},
    };
    for (const Case& c : cases) {
        NetKeyMaterial keys;
        std::copy(std::begin(c.masks), std::end(c.masks), keys.masks);
        std::copy(std::begin(c.steps), std::end(c.steps), keys.steps);
        LoginStreamRegisters regs = deriveLoginStream(0x12345678u, keys);
        EXPECT_EQ(regs.r1, c.r1);
        EXPECT_EQ(regs.r2, c.r2);
        Bytes zeros(8, 0);
        applyLoginStream(regs, keys, zeros.data(), zeros.data(), zeros.size());
        EXPECT_EQ(zeros, hex(c.keystream));
    }
}

TEST(LoginStream, ShardDeciphersWhatTheClientEnciphers)
{
    datagen::KeyFileValues v = datagen::makeKeyFileValues(3);
    NetKeyMaterial keys = nettest::toClientKeys(v);
    Bytes plain(1000);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 7);
    LoginStreamRegisters regs = deriveLoginStream(0xC0A80001u, keys);
    Bytes wire(plain.size());
    applyLoginStream(regs, keys, plain.data(), wire.data(), 300);  // in two pieces: one stream
    applyLoginStream(regs, keys, plain.data() + 300, wire.data() + 300, plain.size() - 300);
    EXPECT_NE(wire, plain);
    shard::LoginDecipher decipher(0xC0A80001u, v);
    decipher.apply(wire.data(), wire.size());
    EXPECT_EQ(wire, plain);
}

// Key i is i..i+5, record i of the first IV table is eight times 0x10+i, of the second eight times
// 0x20+i; F 3, B 16, S 7, N 25.
NetKeyMaterial patternKeys()
{
    NetKeyMaterial k;
    for (int i = 0; i < kGameStreamKeys; ++i) {
        for (int j = 0; j < 6; ++j) k.keys[i][j] = static_cast<uint8_t>(i + j);
        for (int j = 0; j < 8; ++j) {
            k.firstIv[i][j] = static_cast<uint8_t>(0x10 + i);
            k.secondIv[i][j] = static_cast<uint8_t>(0x20 + i);
        }
    }
    k.firstKey = 3;
    k.bytesPerKey = 16;
    k.keyStep = 7;
    k.keyCount = 25;
    return k;
}

TEST(GameStream, KnownVectors)
{
    NetKeys::install(patternKeys());
    {
        GameStreamCipher c;
        c.Init(true, 3);
        Bytes zeros(8, 0);
        c.Encrypt(zeros.data(), zeros.data(), zeros.size());
        EXPECT_EQ(zeros, hex("7E DD 73 C7 48 3D F5 6E"));  // the encryption of the feedback block
    }
    {
        GameStreamCipher c;
        c.Init(true, 3);
        Bytes data;
        for (int i = 0; i < 10; ++i) data.insert(data.end(), {0x73, 0x00});
        c.Encrypt(data.data(), data.data(), 7);  // two calls make one stream
        c.Encrypt(data.data() + 7, data.data() + 7, data.size() - 7);
        EXPECT_EQ(data, hex("0D DD 00 C7 3B 3D 86 6E C4 4D B8 5C C9 E2 B3 2A 3D CE 73 1A"));
    }
    {
        // 40 bytes in one flush: keys 3, 10 and 17.
        GameStreamCipher c;
        c.Init(true, 3);
        int32_t under = 0;
        Bytes data(40);
        for (int i = 0; i < 40; ++i) data[i] = static_cast<uint8_t>(i);
        encipherGameStream(c, under, data.data(), data.size());
        EXPECT_EQ(data, hex("7E DC 71 C4 4C 38 F3 69 70 6C 8E 53 DB BF D8 5F 64 CF 29 51 67 8D 22 0F FD 3E B0 1E "
                            "7E 2A CC 12 57 8F CA 98 6E 4F B8 32"));
        EXPECT_EQ(c.keyIndex(), 17);
        EXPECT_EQ(under, 8);
    }
}

TEST(GameStream, SwitchHappensOnlyWhenTheNextByteComes)
{
    NetKeys::install(patternKeys());
    GameStreamCipher c;
    c.Init(true, 3);
    int32_t under = 5;
    Bytes data(11, 0);
    encipherGameStream(c, under, data.data(), data.size());  // exactly B - U
    EXPECT_EQ(under, 16);
    EXPECT_EQ(c.keyIndex(), 3);
    Bytes one(1, 0);
    encipherGameStream(c, under, one.data(), 1);
    EXPECT_EQ(c.keyIndex(), 10);
    EXPECT_EQ(under, 1);
    // A fresh stream given 2B + 1 bytes at once switches twice, each time by the step.
    GameStreamCipher fresh;
    fresh.Init(true, 3);
    int32_t freshUnder = 0;
    Bytes many(33, 0);
    encipherGameStream(fresh, freshUnder, many.data(), many.size());
    EXPECT_EQ(fresh.keyIndex(), 17);
    EXPECT_EQ(freshUnder, 1);
}

TEST(GameStream, ShardDeciphersAcrossPiecesAndSwitches)
{
    datagen::KeyFileValues v = nettest::installTestKeys(11, 37);
    std::mt19937 rng(5);
    Bytes plain(5000);
    for (auto& b : plain) b = static_cast<uint8_t>(rng());
    Bytes wire = plain;
    GameStreamCipher c;
    c.Init(true, static_cast<int>(v.firstKey));
    int32_t under = 0;
    for (size_t at = 0; at < wire.size();) {
        size_t n = std::min<size_t>(wire.size() - at, 1 + rng() % 120);
        encipherGameStream(c, under, wire.data() + at, n);
        at += n;
    }
    shard::GameDecipher d(v);
    for (size_t at = 0; at < wire.size();) {
        size_t n = std::min<size_t>(wire.size() - at, 1 + rng() % 90);
        d.apply(wire.data() + at, n);
        at += n;
    }
    EXPECT_EQ(wire, plain);
    EXPECT_EQ(d.switches(), static_cast<int>((plain.size() - 1) / 37));
}

// What OpenSSL's own CFB64 makes of the bytes under key `index` with the IV record of the first
// table (first == true) or the second, in one call: the reference the cipher must match.
Bytes opensslCfb64(const NetKeyMaterial& k, int index, bool first, const Bytes& plain)
{
    BF_KEY key;
    BF_set_key(&key, kGameStreamKeyBytes, k.keys[index]);
    uint8_t iv[8];
    std::memcpy(iv, first ? k.firstIv[index] : k.secondIv[index], sizeof iv);
    int position = 0;
    Bytes out(plain.size());
    BF_cfb64_encrypt(plain.data(), out.data(), static_cast<long>(plain.size()), &key, iv, &position, BF_ENCRYPT);
    return out;
}

TEST(GameStream, TwoCiphersStartAlike)
{
    nettest::installTestKeys(2, 50);
    GameStreamCipher a, b;
    const NetKeyMaterial* k = NetKeys::current();
    const int first = static_cast<int>(k->firstKey);
    a.Init(true, first);
    b.Init(true, first);
    Bytes plain(20, 1);
    Bytes x = plain, y = plain;
    a.Encrypt(x.data(), x.data(), x.size());
    b.Encrypt(y.data(), y.data(), y.size());
    // Both are the stream OpenSSL makes under key F with record F of the first IV table.
    Bytes expected = opensslCfb64(*k, first, true, plain);
    ASSERT_NE(expected, plain);
    EXPECT_EQ(x, expected);
    EXPECT_EQ(y, expected);
}

TEST(GameStream, MatchesOpensslCfb64InPiecesOfEverySize)
{
    // Whole blocks, block remainders and calls that begin and end inside a block, one stream.
    nettest::installTestKeys(4, 1 << 20);
    const NetKeyMaterial* k = NetKeys::current();
    std::mt19937 rng(9);
    Bytes plain(3000);
    for (auto& v : plain) v = static_cast<uint8_t>(rng());
    for (bool firstTable : {true, false}) {
        for (int index : {0, 7, kGameStreamKeys - 1}) {
            Bytes expected = opensslCfb64(*k, index, firstTable, plain);
            GameStreamCipher c;
            c.Init(firstTable, index);
            Bytes got(plain.size());
            for (size_t at = 0; at < plain.size();) {
                size_t n = std::min<size_t>(plain.size() - at, rng() % 21);
                ASSERT_EQ(c.Encrypt(plain.data() + at, got.data() + at, n), 1);
                at += n;
            }
            EXPECT_EQ(got, expected) << "key " << index << (firstTable ? " first" : " second") << " table";
            // In place, in one call.
            GameStreamCipher inPlace;
            inPlace.Init(firstTable, index);
            Bytes same = plain;
            inPlace.Encrypt(same.data(), same.data(), same.size());
            EXPECT_EQ(same, expected);
        }
    }
}

TEST(GameStream, WithoutKeysNothingIsEnciphered)
{
    NetKeys::clear();
    GameStreamCipher c;
    c.Init(true, 0);
    EXPECT_FALSE(c.ready());
    Bytes data(4, 9);
    EXPECT_EQ(c.Encrypt(data.data(), data.data(), data.size()), 0);
}

}  // namespace
