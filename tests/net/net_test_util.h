// Helpers of the network tests: a sink that records framed messages, hex parsing, and the key
// material that the tests install.
#pragma once

#include "config/config.h"
#include "datagen/keyfile_writer.h"
#include "net/key_material.h"
#include "net/receive_path.h"

#include <functional>
#include <string>
#include <vector>

class CClientSock;

namespace nettest {

using Bytes = std::vector<uint8_t>;

Bytes hex(const std::string& text);
std::string hexOf(const Bytes& bytes);

// Records what reaches the handlers, and the group markers, in order.
class RecordingSink : public PacketSink {
public:
    void OnPacket(const PacketView& m) override { packets.emplace_back(m.data, m.data + m.length); }
    void OnGroupMarker(const PacketView& m) override
    {
        markers.emplace_back(m.data, m.data + m.length);
        order.push_back(packets.size());
    }
    std::vector<Bytes> packets;
    std::vector<Bytes> markers;
    std::vector<size_t> order;  // packets delivered before each marker
};

// The client's key material converted from the generator's values.
NetKeyMaterial toClientKeys(const datagen::KeyFileValues& v);
// Makes the generator's values for the seed the process's key material and returns them.
datagen::KeyFileValues installTestKeys(uint32_t seed = 7, uint32_t bytesPerKey = 64);

// A login-server entry of a loopback port, and a list made of entries (its current entry the first).
LoginServerEntry loopbackServer(uint16_t port);
void setServerList(LoginServerList& list, const std::vector<LoginServerEntry>& entries);

// Starts sock's connect to the loopback port and polls it (this object only) until the attempt is
// over; true when it ended connected with its seed sent. The time-outs of these waits guard against
// a hang and are scaled by the machine's factor (support/hang_guard.h).
bool connectNow(CClientSock& sock, uint16_t port, uint32_t timeoutMs = 5000);

// Runs the main loop's network pass until done() or the time-out (false then); the loop's wait
// ends as soon as the connection's socket has something.
bool pumpNetwork(const std::function<bool()>& done, int timeoutMs = 10000);

}  // namespace nettest
