#include "net/game_stream_cipher.h"

#include "net/key_material.h"

// The low-level Blowfish calls work without OpenSSL 3's legacy provider; they are marked
// deprecated there, which this file accepts.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/blowfish.h>

#include <cstring>

namespace {

// The key schedules of the 25 keys, rebuilt whenever the key material changes.
BF_KEY g_schedules[kGameStreamKeys];
unsigned g_schedulesGeneration = 0;
bool g_schedulesBuilt = false;

const NetKeyMaterial* ensureSchedules()
{
    const NetKeyMaterial* keys = NetKeys::current();
    if (!keys) return nullptr;
    if (!g_schedulesBuilt || g_schedulesGeneration != NetKeys::generation()) {
        for (int i = 0; i < kGameStreamKeys; ++i) BF_set_key(&g_schedules[i], kGameStreamKeyBytes, keys->keys[i]);
        g_schedulesGeneration = NetKeys::generation();
        g_schedulesBuilt = true;
    }
    return keys;
}

}  // namespace

void GameStreamCipher::Init(bool firstTable, int index)
{
    m_ready = false;
    const NetKeyMaterial* keys = ensureSchedules();
    if (!keys || index < 0 || index >= kGameStreamKeys) return;
    std::memcpy(m_feedback, firstTable ? keys->firstIv[index] : keys->secondIv[index], sizeof m_feedback);
    m_position = 0;
    m_keyIndex = index;
    m_ready = true;
}

namespace {

uint32_t loadBe32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
           static_cast<uint32_t>(p[3]);
}

void storeBe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// The feedback block enciphered in place: the next 8 bytes of key stream.
void encipherBlock(uint8_t* block, const BF_KEY* key)
{
    BF_LONG words[2] = {loadBe32(block), loadBe32(block + 4)};
    BF_encrypt(words, key);
    storeBe32(block, static_cast<uint32_t>(words[0]));
    storeBe32(block + 4, static_cast<uint32_t>(words[1]));
}

}  // namespace

// Blowfish CFB64 exactly as BF_cfb64_encrypt computes it (the feedback block is enciphered when
// the position is 0; each cipher byte replaces the key-stream byte it was made with), but whole
// blocks are done a word pair at a time: sends are small and the key changes often, so the byte
// loop and the call overhead of the library's CFB function would dominate.
int GameStreamCipher::Encrypt(const uint8_t* src, uint8_t* dst, size_t length)
{
    if (!m_ready || !ensureSchedules()) return 0;
    const BF_KEY* key = &g_schedules[m_keyIndex];
    size_t i = 0;
    int n = m_position;
    // The rest of a block begun by the last call.
    for (; n != 0 && i < length; ++i, n = (n + 1) & 7) {
        uint8_t c = src[i] ^ m_feedback[n];
        dst[i] = c;
        m_feedback[n] = c;
    }
    if (length - i >= 8) {
        BF_LONG l = loadBe32(m_feedback), r = loadBe32(m_feedback + 4);
        for (; length - i >= 8; i += 8) {
            BF_LONG words[2] = {l, r};
            BF_encrypt(words, key);
            l = (words[0] ^ loadBe32(src + i)) & 0xFFFFFFFFu;
            r = (words[1] ^ loadBe32(src + i + 4)) & 0xFFFFFFFFu;
            storeBe32(dst + i, static_cast<uint32_t>(l));
            storeBe32(dst + i + 4, static_cast<uint32_t>(r));
        }
        storeBe32(m_feedback, static_cast<uint32_t>(l));
        storeBe32(m_feedback + 4, static_cast<uint32_t>(r));
    }
    if (i < length) {
        // A block begun here and finished by a later call.
        encipherBlock(m_feedback, key);
        for (; i < length; ++i, ++n) {
            uint8_t c = src[i] ^ m_feedback[n];
            dst[i] = c;
            m_feedback[n] = c;
        }
    }
    m_position = n;
    return 1;
}

void encipherGameStream(GameStreamCipher& cipher, int32_t& bytesUnderKey, uint8_t* data, size_t length)
{
    const NetKeyMaterial* keys = NetKeys::current();
    if (!keys) return;
    const uint64_t perKey = keys->bytesPerKey;
    while (length > 0) {
        uint64_t room = perKey > static_cast<uint64_t>(bytesUnderKey) ? perKey - static_cast<uint64_t>(bytesUnderKey) : 0;
        if (room == 0) {
            int next = static_cast<int>((static_cast<uint64_t>(cipher.keyIndex()) + keys->keyStep) % keys->keyCount);
            cipher.Init(false, next);
            bytesUnderKey = 0;
            room = perKey;
        }
        size_t n = room < length ? static_cast<size_t>(room) : length;
        cipher.Encrypt(data, data, n);
        bytesUnderKey += static_cast<int32_t>(n);
        data += n;
        length -= n;
    }
}
