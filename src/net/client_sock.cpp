#include "net/client_sock.h"

#include "base/report.h"
#include "net/huffman.h"
#include "net/key_material.h"
#include "net/message_catalogue.h"
#include "net/net_hooks.h"
#include "net/packet_lengths.h"
#include "platform/clock.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

CClientSock* g_current = nullptr;
CClientSock* g_previous = nullptr;
std::vector<CClientSock*> g_retired;
uint32_t g_seed = 0;
int32_t g_reconnectCountdown = 0;

constexpr int32_t kReconnectEvery = 13;
constexpr uint32_t kLostConnectionPaceMs = 76;

}  // namespace

// ---------------------------------------------------------------------------------------- CSocket

CSocket::CSocket() { ZQReport::debug("CSocket::CSocket() begin.\n"); }

CSocket::~CSocket() { Close(); }

void CSocket::Close() { m_socket.close(); }

bool CSocket::SetNonBlocking() { return m_socket.setNonBlocking(true); }

bool CSocket::SetBlocking() { return m_socket.setNonBlocking(false); }

// ------------------------------------------------------------------------------------ CClientSock

CClientSock::CClientSock() : m_gameCipher(std::make_unique<GameStreamCipher>()), m_send(new uint8_t[kBufferSize])
{
    ZQReport::debug("GroupedPackets::GroupedPackets(): begin.\n");
    ZQReport::debug("CClientSock::CClientSock(): begin.\n");
    BuildHuffmanTree();
    const NetKeyMaterial* keys = NetKeys::current();
    m_gameCipher->Init(true, keys ? static_cast<int>(keys->firstKey) : 0);
}

uint32_t CClientSock::localAddress() const { return platform::localIPv4Address(); }

CClientSock::~CClientSock()
{
    m_gameCipher.reset();
    Close();
}

bool CClientSock::beginConnect(uint32_t address, uint16_t port)
{
    m_receive.reset();
    m_pending = 0;
    m_sealed = 0;
    m_seedSent = 0;
    m_peerAddress = address;
    m_peerPort = port;

    const NetKeyMaterial* keys = NetKeys::current();
    if (!keys) {
        ZQReport::error("CClientSock::Connect: the key file \"%s\" of the install folder is %s, so the client cannot "
                        "connect to a server.\n",
                        kKeyFileName, NetKeys::lastStatus() == KeyFileStatus::Damaged ? "damaged" : "missing");
        return false;
    }
    // A connection object used for a second session starts the game stream at its first key again.
    m_gameCipher->Init(true, static_cast<int>(keys->firstKey));
    m_bytesUnderKey = 0;

    if (!m_socket.open()) {
        ZQReport::outputText("socket creation failed\n");
        return false;
    }
    m_socket.setNoDelay(true);
    if (m_socket.startConnect(address, port) == platform::ConnectStatus::Failed) {
        Close();
        return false;
    }
    // The seed is known now, so what is queued while the connect is pending is enciphered as it
    // is queued and goes out right after the seed.
    m_loginArmed = true;
    if (g_seed == 0) g_seed = localAddress();
    m_login = deriveLoginStream(g_seed, *keys);
    m_seedBytes[0] = static_cast<uint8_t>(g_seed >> 24);
    m_seedBytes[1] = static_cast<uint8_t>(g_seed >> 16);
    m_seedBytes[2] = static_cast<uint8_t>(g_seed >> 8);
    m_seedBytes[3] = static_cast<uint8_t>(g_seed);
    m_phase = Phase::Connecting;
    m_phaseStartMs = platform::clock().monotonicMs();
    return true;
}

int CClientSock::Connect(uint32_t address, uint16_t port, ConnectDone done)
{
    m_connectDone = nullptr;
    m_phase = Phase::None;
    if (!beginConnect(address, port)) return 0;
    m_connectDone = std::move(done);
    return 1;
}

int CClientSock::ConnectToChosenServer(ConnectDone done)
{
    m_connectDone = nullptr;
    m_phase = Phase::None;
    uint32_t address = 0;
    uint16_t port = 0;
    switch (netAppHooks().chosenServer(address, port)) {
    case ChosenServer::None:
        return 0;
    case ChosenServer::Ready:
        return Connect(address, port, std::move(done));
    case ChosenServer::Pending:
        break;
    }
    m_phase = Phase::AwaitingServer;
    m_phaseStartMs = platform::clock().monotonicMs();
    m_connectDone = std::move(done);
    return 1;
}

bool CClientSock::connectPending() const
{
    return m_phase == Phase::AwaitingServer || m_phase == Phase::Connecting || m_phase == Phase::SendingSeed;
}

void CClientSock::CancelConnect()
{
    if (!connectPending()) return;
    m_connectDone = nullptr;
    m_phase = Phase::None;
    Close();
}

void CClientSock::endConnect(bool connected)
{
    if (!connected) Close();
    m_phase = connected ? Phase::Connected : Phase::None;
    ConnectDone done = std::move(m_connectDone);
    m_connectDone = nullptr;
    // `done` may start the next attempt on this object; nothing of this one is touched after it.
    if (done) done(connected);
}

void CClientSock::advanceConnect()
{
    uint64_t now = platform::clock().monotonicMs();
    if (m_phase == Phase::AwaitingServer) {
        uint32_t address = 0;
        uint16_t port = 0;
        switch (netAppHooks().chosenServer(address, port)) {
        case ChosenServer::Pending:
            return;  // the look-up has a time-out of its own
        case ChosenServer::None:
            endConnect(false);
            return;
        case ChosenServer::Ready:
            if (!beginConnect(address, port)) endConnect(false);
            return;
        }
    }
    if (m_phase == Phase::Connecting) {
        platform::ConnectStatus status = m_socket.connectStatus();
        if (status == platform::ConnectStatus::Failed) {
            endConnect(false);
            return;
        }
        if (status == platform::ConnectStatus::Pending) {
            if (now - m_phaseStartMs >= kConnectTimeoutMs) endConnect(false);
            return;
        }
        m_phase = Phase::SendingSeed;
        m_phaseStartMs = now;
    }
    // The seed goes first and in the clear, outside the send buffer, without waiting for the socket.
    platform::IoResult r = m_socket.send(m_seedBytes + m_seedSent, sizeof m_seedBytes - m_seedSent);
    if (r.status == platform::IoStatus::Ok) m_seedSent += static_cast<uint32_t>(r.bytes);
    if (m_seedSent == sizeof m_seedBytes) {
        endConnect(true);
        return;
    }
    if (r.status == platform::IoStatus::Error || now - m_phaseStartMs >= kConnectTimeoutMs) {
        ZQReport::warning("CClientSock::Connect: the seed could not be sent; the connection is closed.\n");
        endConnect(false);
    }
}

void CClientSock::closeAndReport(const char* why)
{
    if (netAppHooks().connectingFlag() || netAppHooks().inGameFlag())
        ZQReport::warning("CClientSock: the connection to the server is lost (%s).\n", why);
    Close();
    ConnectionLost();
}

void CClientSock::Poll()
{
    // A socket closed while its connect was pending (a log-out path closes it) ends the attempt.
    if ((m_phase == Phase::Connecting || m_phase == Phase::SendingSeed) && !isOpen()) {
        m_phase = Phase::None;
        m_connectDone = nullptr;
    }
    if (connectPending()) {
        advanceConnect();
        return;
    }
    if (!isOpen()) {
        if (!netAppHooks().quietNetworkFlag()) ConnectionLost();
        return;
    }
    platform::SocketReadiness ready = m_socket.poll(m_pending > 0, 0);
    if (ready.failed) {
        closeAndReport("the socket is in error or the server hung up");
        return;
    }
    if (ready.readable && m_receive.receiveRoom() > 0) {
        platform::IoResult r = m_socket.recv(m_receive.receiveSpace(), m_receive.receiveRoom());
        if (r.status == platform::IoStatus::Ok) {
            m_receive.commitReceived(static_cast<uint32_t>(r.bytes));
        } else if (r.status != platform::IoStatus::WouldBlock) {
            closeAndReport(r.status == platform::IoStatus::Error ? "a receive failed" : "the server closed it");
            return;
        }
    }
    if (ready.writable) {
        Flush();
        if (!isOpen()) return;
    }
    if (m_receive.receivedCount() > 0) ProcessInput();
}

bool CClientSock::Append(const uint8_t* bytes, uint32_t length)
{
    if (static_cast<uint64_t>(m_pending) + length > kBufferSize) {
        // Said once until the buffer empties again: what a flood of answers drops is one cause.
        if (!m_dropsReported)
            ZQReport::error("CClientSock::Append: message 0x%02X of %u bytes does not fit the send buffer (%u bytes "
                            "pending); it and what else does not fit until the buffer empties are dropped.\n",
                            length ? bytes[0] : 0u, length, m_pending);
        m_dropsReported = true;
        return false;
    }
    uint8_t* out = m_send.get() + m_pending;
    const NetKeyMaterial* keys = NetKeys::current();
    if (m_loginArmed && !m_gameServer && keys) {
        applyLoginStream(m_login, *keys, bytes, out, length);
    } else if (length) {
        std::memcpy(out, bytes, length);
    }
    m_pending += length;
    return true;
}

int CClientSock::Flush()
{
    if (connectPending()) return m_pending > 0 ? 1 : 0;  // nothing goes out before the seed
    if (!isOpen()) {
        if (!netAppHooks().quietNetworkFlag()) ConnectionLost();
        return 0;
    }
    // Each byte is enciphered once: what was appended since the last Flush; what the socket did
    // not take last time stays at the front, already enciphered.
    if (m_gameStream && m_pending > m_sealed)
        encipherGameStream(*m_gameCipher, m_bytesUnderKey, m_send.get() + m_sealed, m_pending - m_sealed);
    m_sealed = m_pending;
    if (m_pending == 0) return 0;

    platform::IoResult r = m_socket.send(m_send.get(), m_pending);
    if (r.status == platform::IoStatus::Error) {
        closeAndReport("a send failed");
        return 0;
    }
    uint32_t sent = r.status == platform::IoStatus::Ok ? static_cast<uint32_t>(r.bytes) : 0;
    if (sent) {
        std::memmove(m_send.get(), m_send.get() + sent, m_pending - sent);
        m_pending -= sent;
        m_sealed -= sent;
    }
    if (m_pending == 0) m_dropsReported = false;
    return m_pending > 0 ? 1 : 0;
}

void CClientSock::FlushAll()
{
    if (connectPending()) {
        if (m_pending)
            ZQReport::warning("CClientSock::FlushAll: the connection is not made yet; %u bytes are dropped.\n",
                              m_pending);
        return;
    }
    uint64_t start = platform::clock().monotonicMs();
    while (Flush()) {
        // A full socket is not a broken one: wait for it, but not for ever.
        uint64_t waited = platform::clock().monotonicMs() - start;
        if (waited >= kFlushAllTimeoutMs) {
            ZQReport::warning("CClientSock::FlushAll: %u bytes could not be sent in time; they are dropped.\n",
                              m_pending);
            return;
        }
        platform::SocketReadiness ready = m_socket.poll(true, static_cast<uint32_t>(kFlushAllTimeoutMs - waited));
        if (ready.failed) {
            closeAndReport("the socket is in error or the server hung up while sending");
            return;
        }
        if (!ready.writable && platform::clock().isManual()) return;  // a manual clock never moves on here
    }
}

void CClientSock::ConnectionLost()
{
    NetAppHooks& app = netAppHooks();
    NetGumpHooks& gumps = netGumpHooks();
    // Out of the world a cleared connecting flag means the log-in was given up (a refusal, the
    // main menu): nothing is lost. In the world a connection that was made always reports its loss:
    // a log-in error the server sends there (its idle warning) clears the flag too, and without the
    // box the world would just stop when the server then drops the player.
    const bool lostInWorld = app.inGameFlag() && m_phase == Phase::Connected;
    if (!app.connectingFlag() && !lostInWorld) return;

    if (!gumps.waitingBoxOpen()) {
        gumps.deleteHeldItem();
        // The box's button (its log-out) is the way back to the main menu: in the world nothing is
        // retried, and out of it the retries may never reach a server.
        gumps.OpenWaitingGump(kConnectionLostText, true, true);
    }

    if (--g_reconnectCountdown <= 0) {
        g_reconnectCountdown = kReconnectEvery;
        if (!app.inGameFlag()) {
            // The connection being polled may be this very object: it is replaced now and deleted
            // only after its pass has returned.
            // The connect never waits: the fresh connection's passes carry it on (the box stays up
            // and the window keeps drawing), and its success logs in again.
            CClientSock* fresh = new CClientSock();
            replaceCurrentConnection(fresh);
            app.ChooseServer(0);
            fresh->ConnectToChosenServer([](bool connected) {
                if (!connected) return;
                NetAppHooks& hooks = netAppHooks();
                std::string account, password;
                uint8_t key = 0;
                if (hooks.rememberedLogin(account, password, key))
                    hooks.VerifyAccount(account.c_str(), password.c_str(), key);
            });
        }
    }

    gumps.UpdateDeathFade();
    platform::clock().sleepMs(kLostConnectionPaceMs);
}

bool CClientSock::SendPacket(PacketBuffer& message)
{
    uint32_t length = PacketManager::getCursor(message);
    if (message.overflowed() || length == 0) {
        ZQReport::error("CClientSock::SendPacket: message 0x%02X did not fit its buffer; it is not sent.\n",
                        message.capacity() ? message.id() : 0u);
        return false;
    }
    uint8_t* bytes = message.bytes();
    if (isVariablePacket(bytes[0]) && length >= 3) {
        bytes[1] = static_cast<uint8_t>(length >> 8);
        bytes[2] = static_cast<uint8_t>(length);
    }
    return Append(bytes, length);
}

void CClientSock::ProcessInput()
{
    if (m_receive.ProcessInput(m_gameStream, *this) == ReceiveStatus::Broken) {
        ZQReport::error("CClientSock::ProcessInput: the server's stream is broken (%s); the connection is closed.\n",
                        m_receive.brokenReason().c_str());
        closeAndReport("its stream is broken");
    }
}

void CClientSock::Dispatch(const PacketView& message) { m_receive.Dispatch(message, *this); }

void CClientSock::HoldPacket(const PacketView& message) { m_receive.HoldPacket(message); }

void CClientSock::ReleaseHeldPackets() { m_receive.ReleaseHeldPackets(*this); }

void CClientSock::OnPacket(const PacketView& message) { dispatchToHandler(message); }

// ----------------------------------------------------------------------- process-wide connection state

CClientSock* currentConnection() { return g_current; }
CClientSock* previousConnection() { return g_previous; }

void replaceCurrentConnection(CClientSock* next, bool keepAsPrevious)
{
    CClientSock* old = g_current;
    g_current = next;
    if (!old || old == next) return;
    if (keepAsPrevious) {
        if (g_previous && g_previous != old) g_retired.push_back(g_previous);
        g_previous = old;
    } else {
        g_retired.push_back(old);
    }
}

void deletePreviousConnection()
{
    if (g_previous) g_retired.push_back(g_previous);
    g_previous = nullptr;
}

void deleteRetiredConnections()
{
    std::vector<CClientSock*> retired;
    retired.swap(g_retired);
    for (CClientSock* sock : retired)
        if (sock != g_current && sock != g_previous) delete sock;
}

void pollCurrentConnection()
{
    deleteRetiredConnections();
    if (g_current) g_current->Poll();
    deleteRetiredConnections();
    CClientSock* sock = g_current;
    // A pending connect ends the wait when it becomes writable (made or refused).
    if (sock && sock->isOpen())
        platform::setWaitSocket(platform::WaitSlot::GameConnection, sock->handle(),
                                sock->pendingCount() > 0 || sock->connectPending());
    else platform::setWaitSocket(platform::WaitSlot::GameConnection, -1, false);
}

void deleteAllConnections()
{
    platform::setWaitSocket(platform::WaitSlot::GameConnection, -1, false);
    CClientSock* current = g_current;
    CClientSock* previous = g_previous;
    g_current = nullptr;
    g_previous = nullptr;
    deleteRetiredConnections();
    delete current;
    if (previous != current) delete previous;
}

bool sendToCurrentConnection(PacketBuffer& message)
{
    CClientSock* sock = g_current;
    return sock && sock->SendPacket(message);
}

uint32_t connectionSeed() { return g_seed; }
void setConnectionSeed(uint32_t seed) { g_seed = seed; }
int32_t reconnectCountdown() { return g_reconnectCountdown; }

void resetConnectionState()
{
    deleteAllConnections();
    g_seed = 0;
    g_reconnectCountdown = 0;
}
