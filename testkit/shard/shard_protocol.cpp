/*
 * Gives the byte-level rules of the protocol: how long each message is, how one is packed with the
 * Huffman code, how two stream ciphers are undone and how a run of bytes is cut into messages. The
 * tables are built once from text and shared by the lookups. The deciphers and the framer keep
 * state for one stream, so its bytes must reach them in order and once each, but may be split
 * between calls anywhere.
 */
#include "shard/shard_protocol.h"

#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <cstring>
#include <sstream>
#include <string>

namespace shard {

namespace {

// The length table as the protocol lists it, sixteen ids to a line, V for variable.
const char* const kLengthRows[] = {
    "104 5 7 V 2 5 5 7 14 5 11 266 V 3 V 61",
    "215 V V 10 6 9 1 V V V V 37 V 5 4 8",
    "19 8 3 26 7 20 5 2 5 1 5 2 2 17 15 10",
    "5 1 2 2 10 653 V 8 7 9 V V V 2 37 V",
    "201 V V 553 713 5 V 11 73 93 5 9 V V 6 2",
    "V V V 2 12 1 11 110 106 V V 4 2 73 V 49",
    "5 9 15 13 1 4 V 21 V V 3 9 19 3 14 V",
    "28 V 5 2 V 35 16 17 V 9 V 2 V 13 2 V",
    "62 V 2 39 69 2 V V 66 V V V 11 V V V",
    "19 65 V 99 V 9 V 2 V 26 V 258 309 51 V V",
    "3 9 9 9 149 V V 4 V V 5 V V V V 13",
    "V V V V V 64 9 V V 3 6 9 2 V V V",
    "36 V V",
};

// The Huffman code of the bytes 0x00-0xFF, sixteen to a line; the end of a message is 1101.
const char* const kCodeRows[] = {
    "00 11111 100010 0110100 1110101 101000 111011 0110010 11100000 01100010 1010110 01111001 110011101 10010111 101010 1010111",
    "01110001 01011011 111001100 10100111 0100101 1001111 01100110 01111101 110010001 111001110 0111111 010010000 01011001 01111011 10010001 11000110",
    "101101 110000110 01101111 010010011 0111001100 01011010 0110101110 0111000000 101001000 101001010 010000010 0110011111 101110001 100100000 011100111 0111110011",
    "101001011 100000000 110010000 010011 101100001 100100101 100110011 110010101 101110011 111001010 010000110 111101001 011011011 111101100 010001011 010000101",
    "01010 10010110 10011100 111000011 110011100 010001111 110001111 010010001 010000111 011000110 101110111 010001001 011010110 010001100 111101110 111101011",
    "010000100 101100100 101110101 111001101 01011110 010001000 100101011 101110010 100001010 010001101 100111010 100011100 0111100001 0111100000 110000111 0111011100",
    "0111011111 1110100 110011111 10001101 11100100 1111001 011101010 011100001 01000000 1000001 100001011 010110000 01101010 11000001 1110001 1111000",
    "10110001 101001100 1000011 01110110 1100110 1001101 010001010 101111 11001001 011001110 101001001 101100000 0110111010 0110011110 1110011111 011100101",
    "110010100 110000100 100100110 0110000 01101100 100100001 111101000 0111000001 0100011101 0101100011 1110000101 1111011011 0101111101 0100000110 1110010111 1001001110",
    "0101110 10011000 1100111100 1100101110 0111101001 010111111 1111011111 0111011101 1100101101 1011101101 1100001011 0100000111 1011101000 1111011110 0100100101 0111101000",
    "011101001 0111001101 0110110101 101100101 1000110010 1011100001 01110101110 01111000110 01111100010 1000000101 1010011010 1001001000 1011001101 1000111011 01111000101 1001010001",
    "1011101001 1001010010 111101010 01110100000 01110010001 1000111100 01110010010 01111010101 1000110011 1011001100 01110010000 0110111011 01110100001 01111000100 1000010001 1000000011",
    "100101010 1000110001 01111100000 1010011011 01111010111 1000000010 01110101101 1000010011 1001010011 1100101100 1000111101 1000111111 1100101111 0100011100 1110000100 1100011100",
    "0101111100 1100001010 1011100000 1001110110 1001010000 01111100011 1110010110 0110001111 1000000100 1000000110 1000110000 1001100101 1000010010 1000111110 01110101100 01110010011",
    "01111100001 0111011110 01111010110 1100011101 01111100101 01111100100 1000000111 01111000111 1001110111 01111010100 11000000 0101100010 1111011010 0100100100 0110110100 1001100100",
    "1100111101 0111010001 0110101111 1110011110 1001001111 01101110011 1001001001 01101110010 101100111 1000010000 1000111010 0110111000 01110101111 0110001110 1011101100 1100010",
};
constexpr const char* kEndCode = "1101";

// A word's place in the rows is its id or byte value, so one word added or dropped shifts all
// after it. The second word of the tenth length row is id 0x91, 65 bytes. Ids past 0xC2 have no
// word and keep length 0.
struct Tables {
    uint16_t lengths[256] = {};
    std::string codes[257];
    Tables()
    {
        int id = 0;
        for (const char* row : kLengthRows) {
            std::istringstream in(row);
            std::string word;
            while (in >> word) lengths[id++] = word == "V" ? kVariable : static_cast<uint16_t>(std::stoi(word));
        }
        int symbol = 0;
        for (const char* row : kCodeRows) {
            std::istringstream in(row);
            std::string word;
            while (in >> word) codes[symbol++] = word;
        }
        codes[256] = kEndCode;
    }
};

// Built on the first call, and once even when several threads arrive together; huffmanCode's
// pointers point into it.
const Tables& tables()
{
    static const Tables t;
    return t;
}

}  // namespace

uint16_t messageLength(uint8_t id) { return id <= 0xC2 ? tables().lengths[id] : 0; }

const char* huffmanCode(int symbol) { return symbol >= 0 && symbol <= 256 ? tables().codes[symbol].c_str() : ""; }

// Bits fill each byte from the top, code after code without gaps, and the last byte is padded with
// zeros. The single byte 0x00 gives 00 and the end code 1101, six bits shifted up by two: 0x34.
// Empty input gives the end code alone, 0xD0.
Bytes huffmanEncode(const uint8_t* data, size_t length)
{
    Bytes out;
    uint8_t current = 0;
    int bits = 0;
    auto put = [&](const std::string& code) {
        for (char c : code) {
            current = static_cast<uint8_t>((current << 1) | (c == '1' ? 1 : 0));
            if (++bits == 8) {
                out.push_back(current);
                current = 0;
                bits = 0;
            }
        }
    };
    for (size_t i = 0; i < length; ++i) put(tables().codes[data[i]]);
    put(tables().codes[256]);
    if (bits) out.push_back(static_cast<uint8_t>(current << (8 - bits)));
    return out;
}

LoginDecipher::LoginDecipher(uint32_t seed, const datagen::KeyFileValues& keys)
    : m_k1(keys.steps[0]), m_k2(keys.steps[1]), m_k3(keys.steps[2])
{
    // The registers start from the seed's halves and their complements: with all masks 0, seed
    // 0x00010002 gives m_r1 0xFFFD0002 and m_r2 0xFFFE0001.
    uint32_t low1 = (seed & 0xFFFF) ^ keys.masks[0];
    uint32_t high1 = ((~seed) & 0xFFFF) ^ keys.masks[1];
    uint32_t high2 = (((~seed) >> 16) & 0xFFFF) ^ keys.masks[2];
    uint32_t low2 = ((seed >> 16) & 0xFFFF) ^ keys.masks[3];
    m_r1 = (high1 << 16) | low1;
    m_r2 = (high2 << 16) | low2;
}

void LoginDecipher::apply(uint8_t* data, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        data[i] ^= static_cast<uint8_t>(m_r1);
        // Both new values come from the old pair, hence the copies: m_r2 is overwritten before
        // m_r1 is worked out. Each shift by 31 carries one register's lowest bit to the top of the
        // other. The data never enters the registers.
        uint32_t r1 = m_r1, r2 = m_r2;
        uint32_t t = ((r2 >> 1) | (r1 << 31)) ^ m_k1;
        m_r2 = ((t >> 1) | (r1 << 31)) ^ m_k2;
        m_r1 = ((r1 >> 1) | (r2 << 31)) ^ m_k3;
    }
}

struct GameDecipher::Schedule {
    BF_KEY key[25];
};

GameDecipher::GameDecipher(const datagen::KeyFileValues& keys) : m_keys(keys), m_schedule(new Schedule)
{
    // The keys are expanded once, 6 bytes each, since setting a Blowfish key is slow and apply
    // comes round to them again. There is room for 25, so keyCount must not exceed that and
    // firstKey must be below it.
    for (int i = 0; i < 25; ++i) BF_set_key(&m_schedule->key[i], 6, keys.keys[i]);
    load(keys.firstKey, true);
}

GameDecipher::~GameDecipher() { delete m_schedule; }

// Starts a key at its first byte. The constructor takes the initial vector from the first table
// and each later switch from the second, so the first key, met again after a full round, starts
// from another table.
void GameDecipher::load(uint32_t index, bool firstTable)
{
    m_index = index;
    std::memcpy(m_iv, firstTable ? m_keys.firstIv[index] : m_keys.secondIv[index], 8);
    m_position = 0;
    m_underKey = 0;
}

void GameDecipher::apply(uint8_t* data, size_t length)
{
    while (length) {
        // The switch waits for a byte that needs it, so a chunk ending on the limit leaves the old
        // key loaded. With 100 bytes per key and 90 used, a chunk of 30 is split into 10 under the
        // old key and 20 under the next.
        if (m_underKey == m_keys.bytesPerKey) {
            load((m_index + m_keys.keyStep) % m_keys.keyCount, false);
            ++m_switches;
        }
        uint64_t room = m_keys.bytesPerKey - m_underKey;
        size_t n = room < length ? static_cast<size_t>(room) : length;
        // The call updates m_iv and m_position, so a chunk may end inside an 8-byte block.
        BF_cfb64_encrypt(data, data, static_cast<long>(n), &m_schedule->key[m_index], m_iv, &m_position, BF_DECRYPT);
        m_underKey += n;
        data += n;
        length -= n;
    }
}

void MessageFramer::add(const uint8_t* data, size_t length) { m_bytes.insert(m_bytes.end(), data, data + length); }

// Call it until it gives false, as one add may bring several messages. False means that more bytes
// are needed or that the stream is broken.
bool MessageFramer::next(Bytes& message)
{
    if (m_broken || m_at >= m_bytes.size()) return false;
    uint8_t id = m_bytes[m_at];
    uint16_t length = messageLength(id);
    // Without a length the next message's start cannot be found, so the stream is given up for
    // good.
    if (length == 0) {
        m_broken = true;
        return false;
    }
    size_t total = length;
    if (length == kVariable) {
        // The two bytes after the id hold the whole length, high byte first and these three bytes
        // included: 00 0A means 10 in all.
        if (m_bytes.size() - m_at < 3) return false;
        total = (static_cast<size_t>(m_bytes[m_at + 1]) << 8) | m_bytes[m_at + 2];
        if (total < 3) {
            m_broken = true;
            return false;
        }
    }
    if (m_bytes.size() - m_at < total) return false;
    message.assign(m_bytes.begin() + static_cast<long>(m_at), m_bytes.begin() + static_cast<long>(m_at + total));
    m_at += total;
    // Taken messages are stepped over with m_at, and the buffer is emptied once all of it is
    // taken, which saves moving bytes for each message.
    if (m_at == m_bytes.size()) {
        m_bytes.clear();
        m_at = 0;
    }
    return true;
}

}  // namespace shard
