/*
 * Turns received bytes into whole messages for a sink, decompressing them first when asked. Bytes
 * enter through feed or commitReceived, and ProcessInput passes them to frame, which cuts out one
 * message at a time and calls Dispatch. Between two 0x33 markers messages are held in place and
 * then released in order. m_base is where undelivered bytes begin, and m_readOffset counts the
 * bytes past it that belong to an open group. Sink calls may reset this object, which m_generation
 * reveals to the loops still running.
 */
#include "net/receive_path.h"

#include "net/huffman.h"
#include "net/packet_lengths.h"

#include <cstdio>
#include <cstring>

namespace {
constexpr uint8_t kGroupId = 0x33;
}

ReceivePath::ReceivePath()
    : m_receive(new uint8_t[kBufferSize]), m_decoded(new uint8_t[kBufferSize])
{
    BuildHuffmanTree();
}

void ReceivePath::reset()
{
    m_received = 0;
    m_decodedCount = 0;
    m_bitPosition = 0;
    m_base = 0;
    m_readOffset = 0;
    m_hold = false;
    m_held.clear();
    m_frameBuffer = nullptr;
    m_brokenReason.clear();
    // Tells a frame or release loop further up the call stack that its positions are no longer
    // valid.
    ++m_generation;
}

void ReceivePath::commitReceived(uint32_t count)
{
    // Clamped so that m_received cannot pass the end of the buffer.
    if (count > receiveRoom()) count = receiveRoom();
    m_received += count;
}

// Takes only what fits and returns that count; the caller must offer the rest again after
// ProcessInput has made room.
uint32_t ReceivePath::feed(const uint8_t* data, uint32_t length)
{
    uint32_t n = length < receiveRoom() ? length : receiveRoom();
    if (n) std::memcpy(receiveSpace(), data, n);
    m_received += n;
    return n;
}

ReceiveStatus ReceivePath::broken(std::string reason)
{
    reset();  // nothing more is framed from these bytes
    // Set after reset, which clears the reason.
    m_brokenReason = std::move(reason);
    return ReceiveStatus::Broken;
}

ReceiveStatus ReceivePath::ProcessInput(bool compressed, PacketSink& sink)
{
    if (!compressed) return frame(m_receive.get(), m_received, sink);

    // Appends behind decoded bytes that still await framing, limited to the room left there. The
    // bit position is kept between calls because a code may start or end inside a byte.
    HuffmanDecodeResult r = huffmanDecode(m_receive.get(), m_received, m_bitPosition, m_decoded.get() + m_decodedCount,
                                          kBufferSize - m_decodedCount);
    m_decodedCount += static_cast<uint32_t>(r.produced);
    if (r.bytesConsumed) {
        std::memmove(m_receive.get(), m_receive.get() + r.bytesConsumed, m_received - r.bytesConsumed);
        m_received -= static_cast<uint32_t>(r.bytesConsumed);
    }
    m_bitPosition = r.bitPosition;
    return frame(m_decoded.get(), m_decodedCount, sink);
}

ReceiveStatus ReceivePath::frame(uint8_t* buffer, uint32_t& count, PacketSink& sink)
{
    const unsigned generation = m_generation;
    m_frameBuffer = buffer;
    for (;;) {
        // The reset has already zeroed the counts and offsets, so nothing may be adjusted or
        // compacted here.
        if (m_generation != generation) return ReceiveStatus::Ok;  // a handler reconnected
        uint32_t live = count - m_base;
        bool stalled = false;
        if (live <= m_readOffset) {
            stalled = true;
        } else {
            uint32_t at = m_base + m_readOffset;
            uint8_t id = buffer[at];
            uint16_t tableLength = packetLength(id);
            uint32_t length = tableLength;
            // An unlisted id has length 0, which would never move the loop forward, and with no
            // length the next message cannot be found.
            if (!isKnownPacketId(id)) {
                char why[64];
                std::snprintf(why, sizeof why, "message id 0x%02X has no length", id);
                return broken(why);
            }
            if (tableLength == kVariablePacketLength) {
                // The id and both length bytes must be present before the length is read; bytes 00
                // 0C then give 12.
                if (live < m_readOffset + 3) {
                    stalled = true;
                } else {
                    length = (static_cast<uint32_t>(buffer[at + 1]) << 8) | buffer[at + 2];
                    // The length counts its own 3-byte header, so a smaller value cannot be valid.
                    if (length < 3) {
                        char why[96];
                        std::snprintf(why, sizeof why, "message 0x%02X declares a length of %u", id, length);
                        return broken(why);
                    }
                }
            }
            if (!stalled) {
                if (length > kBufferSize) return broken("a message longer than the buffer");
                // The length alone fits, so m_readOffset is above 0 here; releasing the group sets
                // it to 0 and the retry makes progress.
                if (m_readOffset + length > kBufferSize) {
                    // It cannot fit behind the held messages: deliver them now.
                    m_hold = false;
                    ReleaseHeldPackets(sink);
                    compact(buffer, count);
                    continue;
                }
                if (live < m_readOffset + length) {
                    stalled = true;
                } else {
                    PacketView view{buffer + at, length};
                    // m_hold is tested before Dispatch may change it. An opening marker therefore
                    // takes the second branch and is stepped over by m_base, so held offsets start
                    // just after it. Inside a group, Dispatch does the advancing itself.
                    if (m_hold) {
                        Dispatch(view, sink);
                    } else {
                        Dispatch(view, sink);
                        if (m_generation == generation) m_base += length;
                    }
                    continue;
                }
            }
        }
        // Nothing more can be framed now. An open group that fills the whole buffer can never be
        // closed by more input, so it is delivered.
        if (stalled && m_hold && live >= kBufferSize) {
            m_hold = false;
            ReleaseHeldPackets(sink);
            compact(buffer, count);
            continue;
        }
        break;
    }
    compact(buffer, count);
    m_frameBuffer = nullptr;
    return ReceiveStatus::Ok;
}

void ReceivePath::compact(uint8_t* buffer, uint32_t& count)
{
    // Held offsets and m_readOffset are relative to m_base, so they stay correct when the bytes
    // move and a group can stay open across calls.
    if (m_base == 0) return;
    std::memmove(buffer, buffer + m_base, count - m_base);
    count -= m_base;
    m_base = 0;
}

void ReceivePath::Dispatch(const PacketView& message, PacketSink& sink)
{
    uint8_t id = message.id();
    // A 0x33 with a nonzero second byte opens a group; zero closes it.
    bool groupStart = id == kGroupId && message.length >= 2 && message.data[1] != 0;
    if (m_hold) {
        if (id != kGroupId) {
            HoldPacket(message);
        } else if (!groupStart) {
            sink.OnGroupMarker(message);
            m_hold = false;
            // The closing marker is counted before the release, which moves m_base by
            // m_readOffset; otherwise it would be framed again.
            m_readOffset += message.length;
            ReleaseHeldPackets(sink);
        } else {
            // A second start inside a group: its bytes go with the group's, to no effect.
            sink.OnGroupMarker(message);
            m_readOffset += message.length;
        }
        return;
    }
    if (id == kGroupId) {
        sink.OnGroupMarker(message);
        if (groupStart) m_hold = true;
        return;
    }
    sink.OnPacket(message);
}

// Records where the message lies instead of copying it. After an opening marker, messages of 3 and
// 2 bytes are held at offsets 0 and 3, a 2-byte closing marker brings m_readOffset to 7, and the
// release moves m_base on by 7.
void ReceivePath::HoldPacket(const PacketView& message)
{
    // The list grows geometrically (a group of 64 K one-byte messages would otherwise be copied
    // over and over as it grows) and keeps its room from group to group.
    if (m_held.size() == m_held.capacity()) m_held.reserve(m_held.capacity() < 16 ? 16 : m_held.capacity() * 2);
    uint32_t offset = m_frameBuffer ? static_cast<uint32_t>(message.data - m_frameBuffer) - m_base : m_readOffset;
    m_held.push_back(HeldPacket{offset, message.length});
    m_hold = true;
    m_readOffset += message.length;
}

void ReceivePath::ReleaseHeldPackets(PacketSink& sink)
{
    const unsigned generation = m_generation;
    if (m_frameBuffer) {
        for (size_t i = 0; i < m_held.size(); ++i) {
            PacketView view{m_frameBuffer + m_base + m_held[i].offset, m_held[i].length};
            // The view points into the buffer, whose bytes are later moved or overwritten, so a
            // sink must copy what it wants to keep.
            sink.OnPacket(view);
            // After a reset, the list and offsets belong to the new state and must not be changed
            // below.
            if (m_generation != generation) return;
        }
    }
    m_held.clear();
    m_base += m_readOffset;
    m_readOffset = 0;
}
