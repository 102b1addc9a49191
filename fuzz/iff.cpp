// Fuzz target for the IFF reader: walks arbitrary bytes the way the language loaders do (forms
// entered recursively, chunks read as strings and integers, blocks left with and without the
// check for unread data). Damaged input must give a failed reader, never a crash or a read
// outside the buffer.
#include "base/iff.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr int kMaxRecursion = 512;
volatile unsigned g_sink;  // keeps the bytes read from being optimised away

// Reads a chunk's data: strings, integers of both byte orders and the raw bytes that callers
// take from getCurrentPosition(), chosen by the data itself.
unsigned readChunk(Iff& iff, IffTag tag)
{
    unsigned sum = 0;
    char text[16];
    while (!iff.failed() && !iff.atEnd()) {
        unsigned left = iff.charsLeft();
        const uint8_t* p = iff.getCurrentPosition();
        if (!p || left == 0) break;
        switch (p[0] & 3) {
        case 0:
            iff.readString(text, sizeof text);
            break;
        case 1:
            sum += static_cast<unsigned>(iff.readInt32(false));
            break;
        case 2:
            sum += static_cast<unsigned>(iff.readInt32(true));
            break;
        default:
            for (unsigned i = 0; i < left; ++i) sum += p[i];
            iff.exitChunk(tag, false);
            return sum;
        }
    }
    iff.exitChunk(tag, (tag & 1) != 0);
    return sum;
}

unsigned walk(Iff& iff, int recursion)
{
    unsigned sum = 0;
    while (!iff.failed() && !iff.atEnd()) {
        IffTag tag = iff.getCurrentTag();
        if (tag == 0) {
            iff.reportError("fuzz walk", "Very Strange Error. Maybe Premature EOF?", false);
            break;
        }
        if (iff.isForm(0)) {
            if (!iff.enterForm(0)) break;
            if (recursion < kMaxRecursion) sum += walk(iff, recursion + 1);
            iff.exitForm(tag);
        } else {
            if (!iff.enterChunk(tag)) break;
            sum += readChunk(iff, tag);
        }
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Iff iff(data, size);
    iff.setName("fuzz.iff");
    // At depth 0 the reader has no end to walk to: take the top-level blocks one by one until the
    // buffer is used up or the reader fails.
    while (!iff.failed() && iff.getCurrentTag() != 0) {
        if (iff.isForm(0)) {
            if (!iff.enterForm(0)) break;
            g_sink = g_sink + walk(iff, 1);
            iff.exitForm(0);
        } else {
            IffTag tag = iff.getCurrentTag();
            if (!iff.enterChunk(tag)) break;
            g_sink = g_sink + readChunk(iff, tag);
        }
    }
    return 0;
}
