// The server's side of the transport, for the test shard: the message-length table and the Huffman
// code as the protocol states them, a Huffman encoder, and the decipherers of the login keystream
// and of the game stream (with its key switching).
#pragma once

#include "datagen/keyfile_writer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace shard {

using Bytes = std::vector<uint8_t>;

constexpr uint16_t kVariable = 0x8000;

// The protocol's length of an id (kVariable for a variable-length id), 0 for an id above 0xC2.
uint16_t messageLength(uint8_t id);

// The code of a symbol (0-255 a byte, 256 the end of a message) as a string of '0' and '1'.
const char* huffmanCode(int symbol);

// Compresses one message: the codes of its bytes, the end code, and zero bits to the byte's end.
Bytes huffmanEncode(const uint8_t* data, size_t length);
inline Bytes huffmanEncode(const Bytes& message) { return huffmanEncode(message.data(), message.size()); }

// The login keystream, as the server runs it to read what a client sent.
class LoginDecipher {
public:
    LoginDecipher(uint32_t seed, const datagen::KeyFileValues& keys);
    void apply(uint8_t* data, size_t length);

private:
    uint32_t m_r1, m_r2;
    uint32_t m_k1, m_k2, m_k3;
};

// The game stream, deciphered: Blowfish CFB64 from key F and the first IV table's record F, a new
// key (index + S) mod N with the second IV table's record every B bytes.
class GameDecipher {
public:
    explicit GameDecipher(const datagen::KeyFileValues& keys);
    ~GameDecipher();
    GameDecipher(const GameDecipher&) = delete;
    GameDecipher& operator=(const GameDecipher&) = delete;
    void apply(uint8_t* data, size_t length);
    uint32_t keyIndex() const { return m_index; }
    int switches() const { return m_switches; }

private:
    void load(uint32_t index, bool firstTable);
    const datagen::KeyFileValues& m_keys;
    struct Schedule;
    Schedule* m_schedule;
    uint8_t m_iv[8] = {};
    int m_position = 0;
    uint32_t m_index = 0;
    uint64_t m_underKey = 0;
    int m_switches = 0;
};

// Cuts a byte stream into messages by the length table. A broken stream (an id above 0xC2 or a
// declared length below 3) sets broken().
class MessageFramer {
public:
    void add(const uint8_t* data, size_t length);
    // The next whole message, if one is there.
    bool next(Bytes& message);
    bool broken() const { return m_broken; }

private:
    Bytes m_bytes;
    size_t m_at = 0;
    bool m_broken = false;
};

}  // namespace shard
