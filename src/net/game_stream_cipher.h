// The game server's stream cipher: Blowfish in 64-bit cipher-feedback mode over the key table and
// the two IV tables of the key material, with a change of key after a fixed number of bytes.
#pragma once

#include <cstddef>
#include <cstdint>

class GameStreamCipher {
public:
    // Loads the feedback block from record `index` of the first IV table (firstTable) or the
    // second, sets the CFB position to 0 and selects key `index`. Without key material, or with an
    // index out of range, the cipher stays unusable (ready() is false).
    void Init(bool firstTable, int index);

    // One continuous CFB64 stream under the current key: the feedback block and position carry
    // over from call to call. src and dst may be the same. Returns 1 (0 when not ready).
    int Encrypt(const uint8_t* src, uint8_t* dst, size_t length);

    bool ready() const { return m_ready; }
    int keyIndex() const { return m_keyIndex; }

private:
    uint8_t m_feedback[8] = {};
    int m_position = 0;
    int m_keyIndex = 0;
    bool m_ready = false;
};

// Enciphers the bytes in place in order, switching key every B bytes (new index = (index + S) mod N,
// feedback from the second IV table). bytesUnderKey is the count of bytes enciphered under the
// current key, carried between calls.
void encipherGameStream(GameStreamCipher& cipher, int32_t& bytesUnderKey, uint8_t* data, size_t length);
