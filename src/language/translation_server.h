// The translation server link: the local translation server program that the client starts (or
// finds running), the requests of texts to translate and the replies that come back for them, the
// reader that cuts the server's byte stream into replies, and the plain non-blocking TCP socket the
// link speaks over.
#pragma once

#include "platform/tcp_socket.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// The socket's base: owns the system socket and closes it when it goes.
class SocketBase {
public:
    virtual ~SocketBase();
    bool isOpen() const { return m_socket.isOpen(); }
    void close() { m_socket.close(); }
    int handle() const { return m_socket.handle(); }

protected:
    platform::TcpSocket m_socket;
};

// A TCP socket to one IPv4 address and port, with address reuse on, in non-blocking mode.
class SimpleSocket : public SocketBase {
public:
    static constexpr size_t kReceiveSize = 1024;

    SimpleSocket(uint32_t address, uint16_t port);

    // Starts the connect on the first call and reads its outcome on later ones, never waiting:
    // true once connected; false while it is pending, and false after an error, which closes the
    // socket (isOpen() is then false and lastError() tells why).
    bool Connect();
    // One send of the bytes; `sent` gets how many the system took (0 when it is full). False on an
    // error, which marks the socket broken.
    bool Send(const void* data, size_t length, size_t& sent);
    // Receives up to kReceiveSize bytes into the receive area; the count, 0 when none came. A
    // closed or failed connection gives 0 and marks the socket broken.
    size_t Receive();

    const uint8_t* receiveArea() const { return m_receive; }
    bool broken() const { return m_broken; }
    int lastError() const { return m_lastError; }
    uint32_t address() const { return m_address; }
    uint16_t port() const { return m_port; }

private:
    uint32_t m_address;
    uint16_t m_port;
    bool m_connectStarted = false;
    bool m_connected = false;
    bool m_broken = false;
    int m_lastError = 0;
    uint8_t m_receive[kReceiveSize] = {};
};

// Cuts the server's byte stream into replies. A reply is an int32 id (little-endian), 8 bytes the
// client does not read, and the translated text in UTF-16LE up to its zero unit. Replies may come
// split over several receives or several in one. A reply carries no length, so the reader takes
// replies as long as a request can give rise to: a translation twice as long as the longest text
// a request carries (LanguageTranslationServer::kMaxTextUnits).
class TranslationReplyReader {
public:
    static constexpr size_t kMaxReply = 128 * 1024;
    static constexpr size_t kHeaderSize = 12;

    struct Reply {
        int32_t id = 0;
        std::u16string text;
    };
    enum class Result {
        Reply,      // `out` holds the next reply
        NeedMore,   // no whole reply is buffered yet
        Malformed,  // kMaxReply bytes without a terminated text: those bytes were dropped
    };

    void append(const uint8_t* data, size_t length);
    Result next(Reply& out);
    size_t buffered() const { return m_bytes.size() - m_start; }
    void clear();

private:
    std::vector<uint8_t> m_bytes;
    size_t m_start = 0;    // bytes before it were taken already
    size_t m_scanned = 0;  // bytes after m_start searched for the zero unit without finding it
};

// Called as callback(user data, value, prefix, translated text) when the reply to a request came;
// the texts belong to the link and live only during the call (the prefix may be null).
using TranslationCallback = void (*)(void* userData, uint32_t value, const char16_t* prefix,
                                     const char16_t* translated);

// The client's side of the link. All calls come from the main thread.
class LanguageTranslationServer {
public:
    static constexpr const char* kServerLockName = "Orvane Online Local Translation Server";
    static constexpr const char* kServerProgram = "TranServ";
    static constexpr uint32_t kDefaultAddress = 0x7F000001;  // 127.0.0.1
    static constexpr uint16_t kDefaultPort = 28888;
    static constexpr const char* kDefaultTranslatorName = "Systran";
    // How long a connect to the server may take in all, and the pause between refused attempts
    // (a server that was just started needs a moment before it listens).
    static constexpr uint32_t kConnectTimeoutMs = 10000;
    static constexpr uint32_t kConnectRetryMs = 100;
    // Bytes received from the server that one update takes at most (the rest waits for the next).
    static constexpr size_t kMostReceivedPerUpdate = 64 * 1024;
    // Bytes of requests that may wait for the socket; a request beyond it is not made.
    static constexpr size_t kMaxUnsentBytes = 64 * 1024;
    // The longest text a request carries: one request fills the send queue.
    static constexpr size_t kMaxTextUnits = (kMaxUnsentBytes - 12) / 2 - 1;
    // How long a request waits for its reply; then its callback gets the text untranslated.
    static constexpr uint32_t kRequestTimeoutMs = 10000;
    // Requests that may wait for their replies at one time; beyond it a request is not made (the
    // caller shows the text as it is) until answers or time-outs make room.
    static constexpr size_t kMaxOpenRequests = 1024;

    struct Request {
        TranslationCallback callback = nullptr;
        void* userData = nullptr;
        uint32_t value = 0;
        char source[4] = {0, 0, 0, 0};
        char target[4] = {0, 0, 0, 0};
        std::u16string text;
        std::u16string translated;  // prefix + translation, once the reply came
        std::u16string prefix;
        bool hasPrefix = false;
        int32_t id = 0;
        uint64_t madeMs = 0;  // when it was sent (the monotonic clock)
    };

    // Starts (or finds) the server and begins connecting when the link is enabled; once.
    static void install();
    // Closes the link, ends the server process this client started, clears the settings.
    static void uninstall();

    static void setUserLanguageCode(const char* code);
    // False when a speaker with this code needs no translation; true after storing it as the source.
    static bool setSourceLanguage(const char* code);
    // The request id, or -1 when no request was made (the caller then shows the text untranslated).
    static int32_t translate(const char16_t* prefix, const char16_t* text, TranslationCallback callback,
                             void* userData, uint32_t value);
    // Begins connecting to the server; Packet::update carries the attempt on. A connection is
    // kept only when the process listening on the port is the server this client started (while
    // it runs) or the one holding the server's lock: see untrustedListener.
    static void connect();
    // Empty when every socket listening for 127.0.0.1:port belongs to the server process this
    // client started (still running) or to a holder of the server's lock (the process that took it,
    // or one that holds it through its own descriptor of the lock file, as a child the locking
    // process forked does); else why the listener is not trusted.
    static std::string untrustedListener(uint16_t port, int startedServer);

    // The settings the configuration sets.
    static void setEnabled(bool on);
    static void setAddress(uint32_t address, uint16_t port);
    static void setTranslatorName(const std::string& name);
    static void setSystranNFWMarker(const std::string& marker);
    static void setSystranTopicalGlossaries(const std::string& value);
    static void setSystranDocumentType(const std::string& value);
    // Copies every translation setting of the configuration through the setters above.
    static void readConfiguration();

    // What the link stands at (tests, tools and the requesters).
    static bool isInstalled();
    static bool isEnabled();
    static bool isServerAvailable();
    static bool isConnecting();
    static bool isConnected();
    static int serverProcess();  // the process this client started, -1 when none
    static size_t openRequests();
    static size_t bufferedReplyBytes();  // received bytes of a reply not yet whole
    static const char* userLanguageCode();
    static const char* sourceLanguageCode();
    static uint32_t address();
    static uint16_t port();
    static const std::string& translatorName();
    static const std::string& systranNFWMarker();
    static char systranTopicalGlossaries();
    static char systranDocumentType();

    // The 32-bit language word of a code on the wire: third letter x 65536 + its one-byte id.
    static uint32_t languageWord(const char* code);

    class Packet {
    public:
        // Carries a pending connect on, sends what waits, hands every whole reply to its request's
        // callback, and gives the requests that waited kRequestTimeoutMs their texts untranslated;
        // then names the link's socket to the main loop's wait. Called once every main-loop pass.
        static void update();
        static int32_t generateId();
        // Builds the request on the wire and sends it; false when the link cannot take it.
        static bool send(const Request& request);
        // Where the id counter stands (tests: the wrap after the largest id).
        static void setNextId(int32_t id);

    private:
        // Hands every whole reply received to its request's callback; false when a callback
        // ended the link.
        static bool takeReplies();
    };
};
