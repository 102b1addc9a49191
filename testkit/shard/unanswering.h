// Servers that never answer, for tests of what the client does meanwhile: a listener whose queue
// of unaccepted connections is full, so that a connect to it stays pending, and a resolver
// stand-in whose look-ups return only when the test says so.
#pragma once

#include "platform/tcp_socket.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace shard {

// Listens on 127.0.0.1 and never accepts. Its queue of unaccepted connections is filled with
// connections of its own, so the system drops a client's connection request: the client's
// connect neither succeeds nor fails until its own time-out.
class SilentServer {
public:
    SilentServer() = default;
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    // False when the listener cannot be made or its queue does not fill.
    bool start();
    uint16_t port() const { return m_listener.port(); }

private:
    platform::TcpListener m_listener;
    std::vector<std::unique_ptr<platform::TcpSocket>> m_fillers;
};

// While it lives, host-name look-ups (platform::HostLookup) go to a stand-in that holds every
// look-up until open() gives the answer; never opened, it never answers. Destroying it lets the
// waiting look-ups end (with no address) and puts the system's resolver back. The look-ups'
// threads share its state, so they may outlive the object.
class HeldResolver {
public:
    HeldResolver();
    ~HeldResolver();
    HeldResolver(const HeldResolver&) = delete;
    HeldResolver& operator=(const HeldResolver&) = delete;

    // Lets the waiting look-ups and every later one return these addresses.
    void open(const std::vector<uint32_t>& addresses);
    // Waits until n look-ups have asked; false when they have not within timeoutMs (a guard against
    // a hang, scaled by the machine's factor: support/hang_guard.h).
    bool waitForCalls(size_t n, uint32_t timeoutMs = 10000);
    // The names asked for so far.
    std::vector<std::string> names() const;

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool open = false;
        std::vector<uint32_t> answer;
        std::vector<std::string> names;
    };
    std::shared_ptr<State> m_state;
};

}  // namespace shard
