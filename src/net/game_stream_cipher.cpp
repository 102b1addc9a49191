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

int GameStreamCipher::Encrypt(const uint8_t* src, uint8_t* dst, size_t length)
{
    if (!m_ready || !ensureSchedules()) return 0;
    if (length == 0) return 1;
    BF_cfb64_encrypt(src, dst, static_cast<long>(length), &g_schedules[m_keyIndex], m_feedback, &m_position,
                     BF_ENCRYPT);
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
