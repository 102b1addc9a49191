// What the receive-path fuzz targets share: an input's first two bytes choose Huffman decoding
// (bit 0 of the first) and the piece sizes (the second, with the first's bits 1-2), the rest
// arrives through a receive path in those pieces, and every framed message goes to the sink.
#pragma once

#include "net/receive_path.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzzreceive {

// Feeds the input; aborts when the input stalls (a piece that never finds room).
inline void feedStream(const uint8_t* data, size_t size, PacketSink& sink)
{
    if (size < 2) return;
    const bool compressed = data[0] & 1;
    // Small pieces split codes and headers everywhere.
    const size_t piece = 1 + (data[1] % 64) * ((data[0] >> 1) % 4 == 3 ? 1024 : 1);
    data += 2;
    size -= 2;
    // One path for the process, emptied as a connection's is: its two 64 KB buffers are not made
    // and given back at every input.
    static ReceivePath path;
    path.reset();
    size_t at = 0;
    while (at < size) {
        size_t n = size - at < piece ? size - at : piece;
        uint32_t fed = path.feed(data + at, static_cast<uint32_t>(n));
        at += fed;
        if (path.ProcessInput(compressed, sink) == ReceiveStatus::Broken) {
            path.reset();
            continue;
        }
        if (fed == 0 && path.receiveRoom() == 0) std::abort();  // input stalled
    }
}

}  // namespace fuzzreceive
