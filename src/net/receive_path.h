// The receive path of a connection: the 64 KB receive buffer, the Huffman decoding of a game
// connection into the decoded buffer, framing by the message-length table, and message groups
// (0x33) with their held messages. It has no socket, so the inspector and the fuzzer run it too.
#pragma once

#include "net/packet_manager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Where framed messages go.
class PacketSink {
public:
    virtual ~PacketSink() = default;
    // A message reaches its handler (holding and releasing have already been applied).
    virtual void OnPacket(const PacketView& message) = 0;
    // A 0x33 group message, when it is framed.
    virtual void OnGroupMarker(const PacketView& message) { (void)message; }
};

enum class ReceiveStatus {
    Ok,
    Broken,  // the stream cannot be framed any further (see brokenReason)
};

class ReceivePath {
public:
    static constexpr uint32_t kBufferSize = 65536;

    ReceivePath();

    // Empties the receive and decoded buffers, the bit position and the whole grouping state.
    void reset();

    // The free part of the receive buffer, and telling how much of it a read filled.
    uint8_t* receiveSpace() { return m_receive.get() + m_received; }
    uint32_t receiveRoom() const { return kBufferSize - m_received; }
    void commitReceived(uint32_t count);
    // Copies bytes in (as a read would); returns how many fitted.
    uint32_t feed(const uint8_t* data, uint32_t length);

    // Decodes (compressed) and frames what was received, dispatching every complete message.
    ReceiveStatus ProcessInput(bool compressed, PacketSink& sink);

    // The grouping operations: Dispatch applies the hold flag, HoldPacket queues a held message,
    // ReleaseHeldPackets delivers the held messages in order and drops their bytes.
    void Dispatch(const PacketView& message, PacketSink& sink);
    void HoldPacket(const PacketView& message);
    void ReleaseHeldPackets(PacketSink& sink);

    const std::string& brokenReason() const { return m_brokenReason; }

    uint32_t receivedCount() const { return m_received; }
    uint32_t decodedCount() const { return m_decodedCount; }
    uint8_t bitPosition() const { return m_bitPosition; }
    bool holding() const { return m_hold; }
    uint32_t heldCount() const { return static_cast<uint32_t>(m_held.size()); }
    // The room of the held list: it doubles when full, so a group of n messages grows it
    // about log2(n) times.
    uint32_t heldCapacity() const { return static_cast<uint32_t>(m_held.capacity()); }
    uint32_t readOffset() const { return m_readOffset; }

private:
    struct HeldPacket {
        uint32_t offset;  // from the start of the live bytes
        uint32_t length;
    };

    ReceiveStatus frame(uint8_t* buffer, uint32_t& count, PacketSink& sink);
    void compact(uint8_t* buffer, uint32_t& count);
    ReceiveStatus broken(std::string reason);

    std::unique_ptr<uint8_t[]> m_receive;
    std::unique_ptr<uint8_t[]> m_decoded;
    uint32_t m_received = 0;
    uint32_t m_decodedCount = 0;
    uint8_t m_bitPosition = 0;

    // Framing over the buffer being framed: its bytes before m_base are consumed (they are dropped
    // once per pass), and the held messages take the m_readOffset bytes after it.
    const uint8_t* m_frameBuffer = nullptr;
    uint32_t m_base = 0;
    uint32_t m_readOffset = 0;
    bool m_hold = false;
    std::vector<HeldPacket> m_held;  // GroupedPackets; doubles when full
    unsigned m_generation = 0;       // changes on reset, so that a pass stops after one
    std::string m_brokenReason;
};
