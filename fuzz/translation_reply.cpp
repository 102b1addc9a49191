// Fuzz target for the translation server's replies: arbitrary bytes arrive in pieces whose size
// the first byte picks, and every whole reply is taken after each piece. Nothing may crash, read
// outside the buffer or let the buffer grow past one reply's worth of unread bytes plus a piece.
#include "language/translation_server.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
volatile unsigned g_sink;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    size_t step = static_cast<size_t>(data[0]) * 8 + 1;
    TranslationReplyReader reader;
    TranslationReplyReader::Reply reply;
    for (size_t at = 1; at < size; at += step) {
        size_t n = size - at < step ? size - at : step;
        reader.append(data + at, n);
        for (;;) {
            TranslationReplyReader::Result r = reader.next(reply);
            if (r == TranslationReplyReader::Result::NeedMore) break;
            if (r == TranslationReplyReader::Result::Reply) {
                if (reply.text.size() > (TranslationReplyReader::kMaxReply - 14) / 2) std::abort();
                g_sink = g_sink + static_cast<unsigned>(reply.id) + static_cast<unsigned>(reply.text.size());
            }
        }
        if (reader.buffered() >= TranslationReplyReader::kMaxReply) std::abort();
    }
    return 0;
}
