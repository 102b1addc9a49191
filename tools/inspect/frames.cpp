// zq-inspect frames [--compressed] FILE: decodes a captured server-to-client byte stream exactly as
// the client's receive path does (Huffman when --compressed), frames it by the length table and
// prints one line per message, "id=0xNN length=L", where it is dispatched; "error: ..." where the
// stream is broken.
#include "net/receive_path.h"
#include "verbs.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

class PrintingSink : public PacketSink {
public:
    void OnPacket(const PacketView& m) override { print(m); }
    void OnGroupMarker(const PacketView& m) override { print(m); }

private:
    static void print(const PacketView& m) { std::printf("id=0x%02X length=%u\n", m.id(), m.length); }
};

int run(const InspectArgs& input)
{
    InspectArgs args = input;
    bool compressed = takeFlag(args, "--compressed");
    if (args.size() != 1) return badArguments("frames", "one FILE is needed");
    std::ifstream in(args[0], std::ios::binary);
    if (!in) return badArguments("frames", "cannot read '" + args[0] + "'");
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    ReceivePath path;
    PrintingSink sink;
    size_t at = 0;
    for (;;) {
        uint32_t room = path.receiveRoom();
        size_t n = bytes.size() - at < room ? bytes.size() - at : room;
        path.feed(bytes.data() + at, static_cast<uint32_t>(n));
        at += n;
        uint32_t before = path.receivedCount();
        if (path.ProcessInput(compressed, sink) == ReceiveStatus::Broken) {
            std::printf("error: %s\n", path.brokenReason().c_str());
            return 0;
        }
        if (at == bytes.size()) break;
        if (n == 0 && path.receivedCount() == before) {
            std::printf("error: the receive buffer is full and nothing can be framed\n");
            return 0;
        }
    }
    uint32_t left = compressed ? path.decodedCount() : path.receivedCount();
    if (path.holding())
        std::printf("error: the stream ends inside an open group of %u messages\n", path.heldCount());
    else if (left)
        std::printf("error: the stream ends %u bytes into an unfinished message\n", left - path.readOffset());
    return 0;
}

ZqInspectVerb verb("frames", "[--compressed] FILE   the messages of a captured server stream", run);

}  // namespace
