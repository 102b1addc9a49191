// Fuzz target for the receive path: arbitrary bytes arrive in pieces of arbitrary sizes, are
// Huffman-decoded (game connection) or not (login connection), framed, grouped and dispatched to
// the handler table. Nothing may crash, read outside a buffer, loop for ever or stall: every
// piece must find room, because framing always frees space or reports a broken stream.
#include "net/message_catalogue.h"
#include "net/receive_path.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

volatile unsigned g_sink;

class DispatchSink : public PacketSink {
public:
    void OnPacket(const PacketView& m) override
    {
        // The message must lie wholly inside what was framed; touching its last byte proves it.
        g_sink = g_sink + m.data[0] + m.data[m.length - 1] + m.length;
        dispatchToHandler(m);
    }
    void OnGroupMarker(const PacketView& m) override { g_sink = g_sink + m.data[m.length - 1]; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const bool compressed = data[0] & 1;
    // The second byte chooses the piece sizes: small pieces split codes and headers everywhere.
    const size_t piece = 1 + (data[1] % 64) * ((data[0] >> 1) % 4 == 3 ? 1024 : 1);
    data += 2;
    size -= 2;
    ReceivePath path;
    DispatchSink sink;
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
    return 0;
}
