// Fuzz target for the receive path: arbitrary bytes arrive in pieces of arbitrary sizes, are
// Huffman-decoded (game connection) or not (login connection), framed, grouped and dispatched to
// the handler table. Nothing may crash, read outside a buffer, loop for ever or stall: every
// piece must find room, because framing always frees space or reports a broken stream.
#include "net/message_catalogue.h"
#include "net/receive_path.h"
#include "receive_stream.h"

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
    DispatchSink sink;
    fuzzreceive::feedStream(data, size, sink);
    return 0;
}
