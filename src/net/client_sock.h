// CSocket and CClientSock: the client's TCP connection to a login server or a game server, with
// its 64 KB receive and send buffers, the two stream ciphers of the outgoing direction and the
// receive path; and the process-wide connection state (the current and the previous connection,
// the connection seed, the reconnect countdown).
#pragma once

#include "net/game_stream_cipher.h"
#include "net/login_stream.h"
#include "net/packet_manager.h"
#include "net/receive_path.h"
#include "platform/tcp_socket.h"

#include <cstdint>
#include <functional>
#include <memory>

class CSocket {
public:
    CSocket();
    virtual ~CSocket();  // closes an open socket
    CSocket(const CSocket&) = delete;
    CSocket& operator=(const CSocket&) = delete;

    // Closes the socket if one is open; the object stays.
    void Close();
    bool SetNonBlocking();
    bool SetBlocking();

    bool isOpen() const { return m_socket.isOpen(); }
    int handle() const { return m_socket.handle(); }

protected:
    platform::TcpSocket m_socket;
};

class CClientSock : public CSocket, private PacketSink {
public:
    static constexpr uint32_t kBufferSize = 65536;
    // How long the connect, and then the seed's send, may take before the attempt counts as failed
    // (on platform::clock()).
    static constexpr uint32_t kConnectTimeoutMs = 10000;
    // How long FlushAll waits for a full socket before it gives up.
    static constexpr uint32_t kFlushAllTimeoutMs = 2000;

    // The outcome of a connect attempt: true when connected and the seed sent.
    using ConnectDone = std::function<void(bool connected)>;

    CClientSock();
    ~CClientSock() override;

    // Starts a connection to address:port that never waits: 1 when the attempt is under way, 0 when
    // it failed at once (no key file, no socket, refused on the spot; `done` does not run then).
    // The buffers, the receive path and the game-stream cipher start afresh. Poll carries the
    // attempt on: once the server accepts, the seed goes out in the clear ahead of everything
    // queued; the attempt ends connected once the seed is sent, or failed (the socket closed) when
    // the server refuses or kConnectTimeoutMs pass first, then `done` runs once from that Poll.
    // What is queued meanwhile is enciphered already and goes out after the seed.
    int Connect(uint32_t address, uint16_t port, ConnectDone done = {});
    // Connects to the server that ChooseServer chose (NetAppHooks::chosenServer), waiting in Poll
    // while its name is looked up; then as Connect. 1 when under way, 0 when there is no server or
    // the connect failed at once (`done` does not run then).
    int ConnectToChosenServer(ConnectDone done);
    // True while an attempt of Connect or ConnectToChosenServer is under way.
    bool connectPending() const;
    // True from the end of a successful attempt until the socket is closed.
    bool isConnected() const { return m_phase == Phase::Connected && isOpen(); }
    // Ends a pending attempt without running its `done`; its socket is closed.
    void CancelConnect();
    // One network pass: carries a pending connect on, or reads, sends what is pending, frames and
    // dispatches.
    void Poll();
    // Queues bytes for sending (the login stream enciphers them here); false when they do not fit.
    bool Append(const uint8_t* bytes, uint32_t length);
    // Sends what is pending (the game stream enciphers it here); 1 when bytes remain pending.
    int Flush();
    // Flushes until nothing is pending (log-out, before the socket is closed).
    void FlushAll();
    // The reaction to a broken connection.
    void ConnectionLost();
    // Queues one built message; false when it is not sent (overflowed or no room).
    bool SendPacket(PacketBuffer& message);

    // The receive path's operations on this connection.
    void ProcessInput();
    void Dispatch(const PacketView& message);
    void HoldPacket(const PacketView& message);
    void ReleaseHeldPackets();

    bool gameServerFlag() const { return m_gameServer; }
    bool gameStreamFlag() const { return m_gameStream; }
    void setGameServerFlag(bool on) { m_gameServer = on; }
    void setGameStreamFlag(bool on) { m_gameStream = on; }

    // The local IPv4 address (host byte order), 0 when unknown. The interfaces are read when it is
    // first asked for (by the log-in's seed and messages), not when the object is made at start-up.
    uint32_t localAddress() const;
    // The server of the last Connect (address in host byte order, port); 0 before any.
    uint32_t peerAddress() const { return m_peerAddress; }
    uint16_t peerPort() const { return m_peerPort; }
    uint32_t pendingCount() const { return m_pending; }
    int32_t bytesUnderKey() const { return m_bytesUnderKey; }
    bool loginCipherArmed() const { return m_loginArmed; }
    const ReceivePath& receivePath() const { return m_receive; }
    ReceivePath& receivePath() { return m_receive; }

private:
    enum class Phase {
        None,            // no attempt (connected or not, see isConnected)
        AwaitingServer,  // ConnectToChosenServer: the chosen server's name is being looked up
        Connecting,      // the TCP connect is under way
        SendingSeed,     // connected; the seed is not sent whole yet
        Connected,       // the attempt succeeded (so it stays once the socket closes, until the next)
    };

    void OnPacket(const PacketView& message) override;
    // Logs why the connection ended (while one was wanted), closes it and reports it lost.
    void closeAndReport(const char* why);
    // Resets the connection's state and starts the TCP connect; false when it failed at once.
    bool beginConnect(uint32_t address, uint16_t port);
    // One step of a pending attempt; never waits.
    void advanceConnect();
    // Ends the attempt (closing the socket when it failed) and runs its `done`.
    void endConnect(bool connected);

    int32_t m_bytesUnderKey = 0;
    std::unique_ptr<GameStreamCipher> m_gameCipher;
    bool m_gameServer = false;
    bool m_gameStream = false;
    ReceivePath m_receive;
    std::unique_ptr<uint8_t[]> m_send;
    uint32_t m_pending = 0;
    bool m_dropsReported = false;  // a message that did not fit was logged; reset when the buffer empties
    uint32_t m_sealed = 0;  // pending bytes at the front already in their final wire form
    LoginStreamRegisters m_login;
    bool m_loginArmed = false;
    uint32_t m_peerAddress = 0;
    uint16_t m_peerPort = 0;
    Phase m_phase = Phase::None;
    ConnectDone m_connectDone;
    uint64_t m_phaseStartMs = 0;  // when the connect, or the seed's send, began
    uint8_t m_seedBytes[4] = {};
    uint32_t m_seedSent = 0;
};

// The current connection, or null.
CClientSock* currentConnection();
// The login connection kept, closed, after the switch to the game server, or null.
CClientSock* previousConnection();

// Makes `next` the current connection. The one it replaces is kept as the previous connection
// (keepAsPrevious) or deleted once no pass of it can still be running: after the running Poll, at
// the main loop's next network pass, never while one of its own functions runs.
void replaceCurrentConnection(CClientSock* next, bool keepAsPrevious = false);
// Deletes the previous connection (message 0x1B does, when the game server confirms).
void deletePreviousConnection();
// Deletes the connections that were replaced; called where none of them can be running.
void deleteRetiredConnections();
// The main loop's network pass: Poll of the current connection, then the deferred deletions, and
// the main loop's wait is told to watch the current socket.
void pollCurrentConnection();
// After the main loop: deletes every connection object.
void deleteAllConnections();

// Sends a built message through the current connection; false without one.
bool sendToCurrentConnection(PacketBuffer& message);

// The connection seed: 0 at start; the first Connect with 0 sets it to the local address; message
// 0x8C sets it to the key that the login server hands out. Never reset.
uint32_t connectionSeed();
void setConnectionSeed(uint32_t seed);

int32_t reconnectCountdown();

// Every connection deleted, the seed 0 and the reconnect count 0: the state of a process that has
// just started, for a process that runs the client's transport more than once (tests).
void resetConnectionState();

// The text of the box that a lost connection opens.
constexpr const char* kConnectionLostText = "Connection lost";
