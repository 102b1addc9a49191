// The translation server link and its socket.
#include "language/translation_server.h"

#include "base/repeated_report.h"
#include "base/report.h"
#include "base/unicode.h"
#include "config/config.h"
#include "data/filemanager.h"
#include "language/language.h"
#include "platform/clock.h"
#include "platform/message_box.h"
#include "platform/named_lock.h"
#include "platform/peer_identity.h"
#include "platform/process.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <optional>

// ---------------------------------------------------------------------------------------------
// SimpleSocket

SocketBase::~SocketBase() { m_socket.close(); }

// Opening, address reuse and non-blocking mode must all succeed. Otherwise the error is copied
// first and the socket closed, so Connect() finds it not open and returns false, and the caller
// reads the reason from lastError().
SimpleSocket::SimpleSocket(uint32_t address, uint16_t port) : m_address(address), m_port(port)
{
    if (!m_socket.open() || !m_socket.setReuseAddress(true) || !m_socket.setNonBlocking(true)) {
        m_lastError = m_socket.lastError();
        m_socket.close();
    }
}

// Made to be called again and again: the first call starts the connect, later ones ask for its
// outcome. False means either still pending or failed; the caller tells them apart with isOpen(),
// because a failure closes the socket. A failed object stays unusable, so a retry needs a new one.
bool SimpleSocket::Connect()
{
    if (m_connected) return true;
    if (!m_socket.isOpen()) return false;
    platform::ConnectStatus status;
    if (!m_connectStarted) {
        // Set before the outcome is known, so startConnect() runs once per object even when it
        // fails at once.
        m_connectStarted = true;
        status = m_socket.startConnect(m_address, m_port);
    } else {
        // The outcome of the pending connect, read once the socket says (without waiting).
        status = m_socket.connectStatus();
    }
    if (status == platform::ConnectStatus::Connected) {
        m_connected = true;
        return true;
    }
    if (status == platform::ConnectStatus::Failed) {
        m_lastError = m_socket.lastError();
        m_socket.close();
    }
    return false;
}

// True with sent == 0 means the socket has no room now; true with a smaller count than length
// means a partial send, whose rest the caller must keep. False means the link cannot be used.
bool SimpleSocket::Send(const void* data, size_t length, size_t& sent)
{
    sent = 0;
    if (!m_connected || m_broken) return false;
    platform::IoResult r = m_socket.send(data, length);
    if (r.status == platform::IoStatus::Ok) {
        sent = r.bytes;
        return true;
    }
    if (r.status == platform::IoStatus::WouldBlock) return true;
    // Nothing in this class's methods here clears the flag again: after one failure Send() and
    // Receive() return at once without touching the socket.
    m_broken = true;
    return false;
}

// Each call writes from the start of m_receive, so the bytes must be copied out before the next
// call. Zero means nothing has come yet or the link has ended; broken() tells which.
size_t SimpleSocket::Receive()
{
    if (!m_connected || m_broken) return 0;
    platform::IoResult r = m_socket.recv(m_receive, kReceiveSize);
    if (r.status == platform::IoStatus::Ok) return r.bytes;
    if (r.status != platform::IoStatus::WouldBlock) m_broken = true;
    return 0;
}

// ---------------------------------------------------------------------------------------------
// TranslationReplyReader

static_assert(TranslationReplyReader::kMaxReply >=
                  TranslationReplyReader::kHeaderSize + 2 * (2 * LanguageTranslationServer::kMaxTextUnits + 1),
              "a reply may hold a translation twice as long as the longest request's text");

void TranslationReplyReader::append(const uint8_t* data, size_t length)
{
    if (!data || length == 0) return;
    // Taken bytes are let go before the buffer grows, so it never holds more than what is unread.
    if (m_start > 0) {
        // m_scanned counts from m_start and not from the front of the vector, so it stays right
        // when the front is erased.
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_start));
        m_start = 0;
    }
    m_bytes.insert(m_bytes.end(), data, data + length);
}

// Takes one reply off the front: a header whose first four bytes are the id, then 16-bit units,
// low byte first, up to a zero unit. One receive may hold several replies or a piece of one, so
// the caller repeats this until NeedMore. The out value is filled for Result::Reply and left alone
// otherwise.
TranslationReplyReader::Result TranslationReplyReader::next(Reply& out)
{
    const size_t have = buffered();
    const uint8_t* p = m_bytes.data() + m_start;
    const size_t limit = have < kMaxReply ? have : kMaxReply;
    // The text's units start after the header; the reply ends with the first zero unit. A long
    // reply arriving in pieces is searched once: the search goes on where the last one stopped.
    size_t from = m_scanned > kHeaderSize ? m_scanned : kHeaderSize;
    // Steps in whole units from the header, so two zero bytes belonging to different units do not
    // end the text: units 0x0041 and 0x4100 arrive as 41 00 00 41, and the pair in the middle is
    // not looked at.
    for (size_t at = from; at + 2 <= limit; at += 2) {
        if (p[at] != 0 || p[at + 1] != 0) continue;
        // Put together byte by byte, so neither the host's byte order nor the alignment of p
        // matters; the shifts are done unsigned to keep the top bit out of signed arithmetic.
        out.id = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                      static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
        out.text.clear();
        out.text.reserve((at - kHeaderSize) / 2);
        for (size_t u = kHeaderSize; u < at; u += 2)
            out.text.push_back(static_cast<char16_t>(p[u] | p[u + 1] << 8));
        // The two extra bytes are the zero unit. What follows belongs to the next reply, which has
        // not been searched yet, hence the reset of m_scanned.
        m_start += at + 2;
        m_scanned = 0;
        if (m_start == m_bytes.size()) clear();
        return Result::Reply;
    }
    if (have < kMaxReply) {
        // Whole units searched so far (an odd byte at the end waits for its pair).
        m_scanned = limit < kHeaderSize ? 0 : kHeaderSize + (limit - kHeaderSize) / 2 * 2;
        return Result::NeedMore;
    }
    // A full kMaxReply bytes without an end are skipped in one piece, which keeps the buffer from
    // growing without limit and lets the caller's loop move on. The bytes after them are read as
    // the start of a new reply.
    m_start += kMaxReply;
    m_scanned = 0;
    if (m_start == m_bytes.size()) clear();
    return Result::Malformed;
}

void TranslationReplyReader::clear()
{
    m_bytes.clear();
    m_start = 0;
    m_scanned = 0;
}

// ---------------------------------------------------------------------------------------------
// LanguageTranslationServer

namespace {

// The whole state of the one link in the process. connecting and connected are not true together,
// and while connected is true there is a socket. Callbacks can change this state through the
// public methods, so code that runs one must look at it again afterwards.
struct LinkState {
    bool installed = false;
    bool enabled = false;
    // Also true when another client's server was found; no connect is started then, so this flag
    // alone does not mean that texts can be translated.
    bool serverAvailable = false;
    int serverPid = -1;  // the server this client started
    bool connecting = false;
    bool connected = false;
    uint64_t connectStartMs = 0;
    uint64_t nextAttemptMs = 0;
    // Kept apart from the socket, which is dropped after each refused attempt, so that the timeout
    // message can still give a reason.
    int lastConnectError = 0;
    std::unique_ptr<SimpleSocket> socket;
    char userCode[4] = {0, 0, 0, 0};
    char sourceCode[4] = {0, 0, 0, 0};
    std::deque<LanguageTranslationServer::Request> requests;  // oldest first; searched newest first
    std::vector<uint8_t> sendBuffer;                           // reused for every request
    std::vector<uint8_t> unsent;                               // request bytes the socket did not take yet
    TranslationReplyReader replies;
    int32_t nextId = 1;
    // What a server can repeat without end is logged once, then counted.
    RepeatedReport unknownReplies{ReportLog::Kind::Warning, "LanguageTranslationServer::Packet::update",
                                  "replies for ids no request waits for, dropped"};
    RepeatedReport malformedReplies{ReportLog::Kind::Error, "LanguageTranslationServer::Packet::update",
                                    "pieces of replies without the end of their text, dropped"};
    RepeatedReport expiredRequests{ReportLog::Kind::Warning, "LanguageTranslationServer::Packet::update",
                                   "requests without a reply in time, shown untranslated"};

    uint32_t address = LanguageTranslationServer::kDefaultAddress;
    uint16_t port = LanguageTranslationServer::kDefaultPort;
    std::string translatorName;
    std::string nfwMarker;
    char topicalGlossaries = 0;
    char documentType = 0;
};

// Made on first use and not deleted, so calls during the program's static destruction still find
// it. uninstall() ends the link but leaves this object in place.
LinkState& link()
{
    static LinkState* s = new LinkState();
    return *s;
}

// The first three characters of a code, as given.
void storeCode(char (&dest)[4], const char* code)
{
    // A null or short code ends the loop early. i is at most 3, so the closing zero fits the four
    // characters.
    size_t i = 0;
    for (; i < 3 && code && code[i]; ++i) dest[i] = code[i];
    dest[i] = '\0';
}

// Ignores case and the third letter, so variants of one language count as the same: "enu" and
// "ENG" match, "enu" and "deu" do not.
bool sameFirstTwoLetters(const char* a, const char* b)
{
    for (int i = 0; i < 2; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y)) return false;
        // Both codes end here, as the letters were found equal; going on would read past the end
        // of an empty code.
        if (x == 0) return true;
    }
    return true;
}

std::string dotted(uint32_t address)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%u.%u.%u.%u", address >> 24, (address >> 16) & 0xFF, (address >> 8) & 0xFF,
                  address & 0xFF);
    return buf;
}

// Lowest byte first whatever the host's order: 0x01020304 is written as 04 03 02 01.
void putLe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// The counts of the repeated reports are written when the link ends.
void finishReports()
{
    LinkState& s = link();
    s.unknownReplies.finish();
    s.malformedReplies.finish();
    s.expiredRequests.finish();
}

// Hands a request that will get no reply its text as it is, so that the requester shows it.
void giveUntranslated(LanguageTranslationServer::Request& request)
{
    request.translated = request.prefix + request.text;
    // The requester gets prefix and text apart; a null prefix means none was given, as distinct
    // from an empty one. Both pointers refer to the request and hold only during the call.
    if (request.callback)
        request.callback(request.userData, request.value, request.hasPrefix ? request.prefix.c_str() : nullptr,
                         request.text.c_str());
}

// The link is gone (the server closed it, or a send or receive failed): it is not made again, and
// the requests that waited for it get their texts untranslated.
void loseConnection(const char* why)
{
    LinkState& s = link();
    // A callback run below may lead here again; the second call finds the link already ended and
    // does nothing.
    if (!s.connected) return;
    ZQReport::warning("LanguageTranslationServer: %s; %d request(s) left unanswered are shown untranslated. "
                      "Translation is off.\n",
                      why, static_cast<int>(s.requests.size()));
    // The state is taken down before any callback runs, so a callback that calls translate() gets
    // -1 and does not queue onto the ended link. Callers must not use s.socket after this
    // function.
    s.connected = false;
    s.socket.reset();
    s.unsent.clear();
    s.replies.clear();
    finishReports();
    std::deque<LanguageTranslationServer::Request> open;
    // The requests move to a local list because a callback may change s.requests, which would
    // upset a loop walking it.
    open.swap(s.requests);
    for (LanguageTranslationServer::Request& r : open) giveUntranslated(r);
}

// Requests that waited their whole time get their texts untranslated (a reply that comes later
// finds no request and is dropped).
void expireRequests()
{
    LinkState& s = link();
    uint64_t now = platform::clock().monotonicMs();
    int expired = 0;
    // translate() appends each request with its time, so the front is the oldest and the first one
    // still within its time ends the search.
    while (!s.requests.empty() && now - s.requests.front().madeMs >= LanguageTranslationServer::kRequestTimeoutMs) {
        LanguageTranslationServer::Request r = std::move(s.requests.front());
        // Taken out before its callback runs: the callback may add to or clear the list, and a
        // reference into it would no longer hold.
        s.requests.pop_front();
        ++expired;
        giveUntranslated(r);  // may make new requests, or end the link
    }
    if (expired > 0)
        s.expiredRequests.note("LanguageTranslationServer::Packet::update: %d request(s) had no reply after %u ms; "
                               "their texts are shown untranslated.\n",
                               expired, LanguageTranslationServer::kRequestTimeoutMs);
}

// Sends as much of the waiting request bytes as the socket takes now.
bool flushUnsent()
{
    LinkState& s = link();
    // True from this function means that the link is still up, not that everything was sent; bytes
    // may remain in s.unsent.
    while (!s.unsent.empty() && s.connected) {
        size_t sent = 0;
        if (!s.socket->Send(s.unsent.data(), s.unsent.size(), sent)) {
            loseConnection("cannot send to the translation server");
            return false;
        }
        // The socket is full. The rest waits for the next update(), which also asks the main loop
        // to wake when there is room.
        if (sent == 0) break;
        s.unsent.erase(s.unsent.begin(), s.unsent.begin() + static_cast<std::ptrdiff_t>(sent));
    }
    return s.connected;
}

// One step of a pending connect: make a socket when none is there (not sooner than the retry pause
// after a refusal), ask it for the outcome, and give up when the time is over.
void advanceConnect()
{
    LinkState& s = link();
    if (!s.connecting) return;
    uint64_t now = platform::clock().monotonicMs();
    if (!s.socket && now >= s.nextAttemptMs) s.socket = std::make_unique<SimpleSocket>(s.address, s.port);
    if (s.socket) {
        if (s.socket->Connect()) {
            s.connecting = false;
            // Connected to whoever listens: kept only when that is the server this client trusts.
            const std::string why = LanguageTranslationServer::untrustedListener(s.port, s.serverPid);
            // An empty answer means that the listener was accepted; any other text is the reason
            // for refusing it.
            if (!why.empty()) {
                ZQReport::error("LanguageTranslationServer::connect: the program listening on %s:%d is not trusted: "
                                "%s. Translation is off; speech is shown as it was said.\n",
                                dotted(s.address).c_str(), s.port, why.c_str());
                // connecting is already false and connected was not set, so update() makes no
                // further attempt; that takes a new call of connect().
                s.socket.reset();
                return;
            }
            s.connected = true;
            ZQReport::message("LanguageTranslationServer::connect: connected to the translation server at %s:%d.\n",
                              dotted(s.address).c_str(), s.port);
            return;
        }
        // A socket that is still open has its connect pending and is asked again in the next step.
        // A closed one has failed, which is not final: a server just started may not be listening
        // yet.
        if (!s.socket->isOpen()) {
            // Refused or failed: a new socket after a pause.
            s.lastConnectError = s.socket->lastError();
            s.socket.reset();
            s.nextAttemptMs = now + LanguageTranslationServer::kConnectRetryMs;
        }
    }
    // Counted from connect() across all attempts and pauses, not per socket.
    if (now - s.connectStartMs >= LanguageTranslationServer::kConnectTimeoutMs) {
        // An error on the present socket is newer than the one kept from an earlier attempt.
        if (s.socket && s.socket->lastError() != 0) s.lastConnectError = s.socket->lastError();
        ZQReport::error("LanguageTranslationServer::connect: no connection to the translation server at %s:%d "
                        "after %u ms (%s). Translation is off.\n",
                        dotted(s.address).c_str(), s.port, LanguageTranslationServer::kConnectTimeoutMs,
                        s.lastConnectError ? platform::TcpSocket::errorText(s.lastConnectError).c_str()
                                           : "no answer");
        s.connecting = false;
        s.socket.reset();
    }
}

// When no file is found the expected path is returned all the same, so that the start fails with
// NotFound and the message can name the program.
std::string serverProgramPath()
{
    std::string folder = FileManager::getHDPath();
    std::string found = FileManager::findIgnoringCase(folder, LanguageTranslationServer::kServerProgram);
    return found.empty() ? folder + LanguageTranslationServer::kServerProgram : found;
}

// Ends the server this client started: asked first, then made to.
void endServer(int pid)
{
    platform::terminateProcess(pid);
    // True means the process has ended. Only one that outlasts this wait is killed, and the second
    // wait then tells whether that worked. The caller is held up for as long as these waits take.
    if (platform::waitForProcess(pid, 2000)) return;
    ZQReport::warning("LanguageTranslationServer::uninstall: the translation server (process %d) did not end when "
                      "asked; ending it.\n",
                      pid);
    platform::killProcess(pid);
    if (!platform::waitForProcess(pid, 1000))
        ZQReport::error("LanguageTranslationServer::uninstall: the translation server (process %d) does not end.\n",
                        pid);
}

}  // namespace

// Reads the settings, fills in defaults and, when translation is on, looks for a running server or
// starts one. Each way through ends with installed set, even when no server could be started, so
// another call does nothing until uninstall(). The outcome shows in serverAvailable and serverPid.
void LanguageTranslationServer::install()
{
    LinkState& s = link();
    if (s.installed) return;
    readConfiguration();
    if (s.enabled) {
        // The two are replaced together: a port of 0 also discards a configured address, and the
        // other way round.
        if (s.address == 0 || s.port == 0) {
            s.address = kDefaultAddress;
            s.port = kDefaultPort;
        }
        if (s.translatorName.empty()) s.translatorName = kDefaultTranslatorName;
        // Only the default address leads to a server; any other gets the message box, and no link
        // is made.
        if (s.address == kDefaultAddress) {
            if (!s.serverAvailable) {
                if (platform::NamedLock::isHeld(kServerLockName)) {
                    // Another client's server: left to that client.
                    s.serverAvailable = true;
                    ZQReport::message("LanguageTranslationServer::install: a translation server is running "
                                      "already; this client does not use it.\n");
                } else {
                    std::string program = serverProgramPath();
                    std::string folder = FileManager::getHDPath();
                    char portArg[32];
                    // The server is told the port this client will connect to; port 4000 gives
                    // "-p=4000".
                    std::snprintf(portArg, sizeof portArg, "-p=%d", s.port);
                    platform::StartResult started =
                        platform::startProcess(program, {portArg, "-d=" + folder}, folder);
                    if (started.ok()) {
                        // Kept for two uses: uninstall() ends this process, and
                        // untrustedListener() recognises it as the one listening.
                        s.serverPid = started.pid;
                        s.serverAvailable = true;
                        ZQReport::message("LanguageTranslationServer::install: started '%s' (process %d).\n",
                                          program.c_str(), started.pid);
                        // Takes only the first step and returns; Packet::update() carries the
                        // connect on.
                        connect();
                    } else if (started.error == platform::StartError::NotFound) {
                        // An install without a translation server is an ordinary one: said once,
                        // as information.
                        ZQReport::message("LanguageTranslationServer::install: there is no translation server "
                                          "'%s'; speech is shown as it was written.\n",
                                          program.c_str());
                    } else {
                        ZQReport::warning("LanguageTranslationServer::install: %s. Text is not translated.\n",
                                          started.message.c_str());
                    }
                }
            }
        } else {
            platform::messageBox("currently no support for translationServerIPAddress != 0x7f000001 (127.0.0.1)",
                                 "LanguageTranslationServer::install:");
        }
    }
    s.installed = true;
}

// Ends the link, then the server if this client started it, then forgets the languages and
// requests. It may be called from a translation callback, which is why takeReplies() and update()
// check the state again after running one.
void LanguageTranslationServer::uninstall()
{
    LinkState& s = link();
    if (!s.installed) return;
    s.socket.reset();  // the server sees the link end first
    // The socket is closed, so the main loop must stop waiting on its handle.
    platform::setWaitSocket(platform::WaitSlot::TranslationLink, -1, false);
    s.connected = false;
    s.connecting = false;
    finishReports();
    if (s.serverPid > 0) {
        endServer(s.serverPid);
        s.serverPid = -1;
    }
    s.serverAvailable = false;
    // Unlike loseConnection(), this drops the waiting requests without calling their callbacks, so
    // their userData is not used any more.
    s.requests.clear();
    s.unsent.clear();
    s.replies.clear();
    s.translatorName.clear();
    s.userCode[0] = '\0';
    s.sourceCode[0] = '\0';
    s.installed = false;
}

// Starts a connect without waiting for it. Does nothing while one is pending or the link is up.
void LanguageTranslationServer::connect()
{
    LinkState& s = link();
    if (s.connected || s.connecting) return;
    s.connecting = true;
    s.connectStartMs = platform::clock().monotonicMs();
    // Equal to the start time, so the first attempt is made at once by the call below.
    s.nextAttemptMs = s.connectStartMs;
    s.lastConnectError = 0;
    s.socket.reset();
    advanceConnect();
}

void LanguageTranslationServer::setUserLanguageCode(const char* code)
{
    // A null code leaves the earlier one in force.
    if (!code) {
        platform::messageBox("! ul. not setting user language code", "LanguageTranslationServer::setUserLanguageCode:");
        return;
    }
    storeCode(link().userCode, code);
}

// True when the text's language differs from the user's and was stored. With user code "deu",
// "DEA" gives false and "enu" gives true. False leaves the earlier source code as it was.
bool LanguageTranslationServer::setSourceLanguage(const char* code)
{
    LinkState& s = link();
    if (!code || !code[0]) return false;
    if (sameFirstTwoLetters(code, s.userCode)) return false;
    storeCode(s.sourceCode, code);
    return true;
}

// Returns the request's id, which is positive, or -1 when no request was made; its callback is
// then not called and the caller has to show the text itself. Otherwise the callback comes later,
// with the translation or with the text as it is, unless uninstall() comes first. userData must
// stay valid until then.
int32_t LanguageTranslationServer::translate(const char16_t* prefix, const char16_t* text,
                                             TranslationCallback callback, void* userData, uint32_t value)
{
    LinkState& s = link();
    // Only a live link makes a request: one that could not be sent would never be answered, and its
    // text never shown.
    if (!s.installed || !s.enabled || !s.serverAvailable || !s.connected) return -1;
    // Compared again here because the user's language may have been set after the source language.
    if (!s.sourceCode[0] || sameFirstTwoLetters(s.sourceCode, s.userCode) || !text) return -1;
    size_t length = UnicodeStrLen(text);
    // The limit goes with the assertion above: a reply twice as long as the longest text still
    // fits into kMaxReply.
    if (length > kMaxTextUnits) {
        ZQReport::warning("LanguageTranslationServer::translate: a text of %d units is longer than a request takes "
                          "(%d); it is not translated.\n",
                          static_cast<int>(length), static_cast<int>(kMaxTextUnits));
        return -1;
    }
    if (s.requests.size() >= kMaxOpenRequests) {
        ZQReport::warning("LanguageTranslationServer::translate: %d requests wait for the translation server; this "
                          "one is not made.\n",
                          static_cast<int>(s.requests.size()));
        return -1;
    }
    Request r;
    r.callback = callback;
    r.userData = userData;
    r.value = value;
    std::memcpy(r.source, s.sourceCode, sizeof r.source);
    std::memcpy(r.target, s.userCode, sizeof r.target);
    // Text and prefix are copied, so the caller's strings need not outlive this call.
    r.text.assign(text, length);
    if (prefix) {
        r.prefix.assign(prefix, UnicodeStrLen(prefix));
        r.hasPrefix = true;
    }
    r.id = Packet::generateId();
    r.madeMs = platform::clock().monotonicMs();
    // The request joins the list only after this succeeds. If the link is lost during the send,
    // the older requests get their callbacks, while this one is reported by the -1 alone.
    if (!Packet::send(r)) return -1;
    int32_t id = r.id;
    s.requests.push_back(std::move(r));
    return id;
}

void LanguageTranslationServer::setEnabled(bool on) { link().enabled = on; }

void LanguageTranslationServer::setAddress(uint32_t address, uint16_t port)
{
    link().address = address;
    link().port = port;
}

void LanguageTranslationServer::setTranslatorName(const std::string& name) { link().translatorName = name; }

void LanguageTranslationServer::setSystranNFWMarker(const std::string& marker)
{
    // At most 15 characters are kept; a marker of 20 loses its last five.
    link().nfwMarker = marker.substr(0, 15);
}

void LanguageTranslationServer::setSystranTopicalGlossaries(const std::string& value)
{
    // Only the first character counts; an empty value gives 0.
    link().topicalGlossaries = value.empty() ? 0 : value[0];
}

void LanguageTranslationServer::setSystranDocumentType(const std::string& value)
{
    link().documentType = value.empty() ? 0 : value[0];
}

// Goes through the setters, so their cuts apply to configured values too. install() calls this,
// which overwrites what was set by hand before it.
void LanguageTranslationServer::readConfiguration()
{
    const ClientConfig& c = config();
    setEnabled(c.TranslationServer);
    setAddress(c.TranslationServerAddress, c.TranslationServerPort);
    setTranslatorName(c.TranslationServerTranslatorName);
    setSystranNFWMarker(c.TranslationServerSystranNFWMarker);
    setSystranTopicalGlossaries(c.TranslationServerSystranTopicalGlossaries);
    setSystranDocumentType(c.TranslationServerSystranDocumentType);
}

bool LanguageTranslationServer::isInstalled() { return link().installed; }
bool LanguageTranslationServer::isEnabled() { return link().enabled; }
bool LanguageTranslationServer::isServerAvailable() { return link().serverAvailable; }
bool LanguageTranslationServer::isConnecting() { return link().connecting; }
bool LanguageTranslationServer::isConnected() { return link().connected; }
int LanguageTranslationServer::serverProcess() { return link().serverPid; }
size_t LanguageTranslationServer::openRequests() { return link().requests.size(); }
size_t LanguageTranslationServer::bufferedReplyBytes() { return link().replies.buffered(); }
const char* LanguageTranslationServer::userLanguageCode() { return link().userCode; }
const char* LanguageTranslationServer::sourceLanguageCode() { return link().sourceCode; }
uint32_t LanguageTranslationServer::address() { return link().address; }
uint16_t LanguageTranslationServer::port() { return link().port; }
const std::string& LanguageTranslationServer::translatorName() { return link().translatorName; }
const std::string& LanguageTranslationServer::systranNFWMarker() { return link().nfwMarker; }
char LanguageTranslationServer::systranTopicalGlossaries() { return link().topicalGlossaries; }
char LanguageTranslationServer::systranDocumentType() { return link().documentType; }

// Packs a language into one number: the id in the lowest byte, the third letter in bits 16 to 23.
// "enu" with an id of 9 gives 117 * 65536 + 9 = 0x00750009. The first two letters are tested so
// that a shorter code is not read past its end.
uint32_t LanguageTranslationServer::languageWord(const char* code)
{
    uint32_t third = code && code[0] && code[1] ? static_cast<unsigned char>(code[2]) : 0;
    // The mask keeps an id outside 0 to 255 from spilling into the third letter's bits.
    uint32_t id = static_cast<uint32_t>(LanguageManager::getLanguageId(code)) & 0xFF;
    return third * 65536u + id;
}

// Ids run from 1 to INT32_MAX. After the highest one nextId becomes 0, which avoids a signed
// overflow; the next call sees the 0, warns and hands out 1.
int32_t LanguageTranslationServer::Packet::generateId()
{
    LinkState& s = link();
    int32_t id = s.nextId;
    if (id <= 0) {
        platform::messageBox("Warning. Text Id has wrapped. Restarting at id=1.",
                             "LanguageTranslationServer::Packet::generateId:");
        id = 1;
    }
    s.nextId = id == INT32_MAX ? 0 : id + 1;
    return id;
}

void LanguageTranslationServer::Packet::setNextId(int32_t id) { link().nextId = id; }

// Builds the request as id, source word, target word (four bytes each), then the text's units and
// a zero unit. A text of 2 units takes 12 + 2 * 3 = 18 bytes. The prefix is not sent; it is put
// back when the reply comes. True means that the bytes are queued and the link is up, not that the
// socket took them all.
bool LanguageTranslationServer::Packet::send(const Request& request)
{
    LinkState& s = link();
    if (!s.connected) return false;
    size_t size = 12 + 2 * (request.text.size() + 1);
    // Checked before anything is added, so a request is queued whole or not at all; a part of one
    // would shift all that follows on the stream.
    if (s.unsent.size() + size > kMaxUnsentBytes) {
        ZQReport::warning("LanguageTranslationServer::Packet::send: the translation server does not take requests "
                          "(%d bytes wait); request %d is not sent.\n",
                          static_cast<int>(s.unsent.size()), request.id);
        return false;
    }
    // The buffer grows and does not shrink, so it may be longer than this request; only the first
    // size bytes are used below.
    if (s.sendBuffer.size() < size) s.sendBuffer.resize(size);
    uint8_t* p = s.sendBuffer.data();
    putLe32(p, static_cast<uint32_t>(request.id));
    putLe32(p + 4, languageWord(request.source));
    putLe32(p + 8, languageWord(request.target));
    size_t at = 12;
    for (char16_t u : request.text) {
        p[at++] = static_cast<uint8_t>(u);
        p[at++] = static_cast<uint8_t>(u >> 8);
    }
    p[at++] = 0;
    p[at++] = 0;
    // Bytes already waiting go first, so requests never interleave on the stream.
    s.unsent.insert(s.unsent.end(), p, p + size);
    return flushUnsent();
}

// One step of the link's work: carry on the connect, send what waits, receive, answer requests,
// expire old ones, then tell the main loop what to wait for. It does not wait itself and must be
// called regularly, since timeouts and retries advance only here.
void LanguageTranslationServer::Packet::update()
{
    LinkState& s = link();
    if (s.installed && s.enabled) {
        if (s.connecting) advanceConnect();
        // Tested after advanceConnect(), so a link that has just come up is used in the same call.
        if (s.connected && flushUnsent()) {
            // What came since the last call (a bounded amount, so one call never runs long).
            for (size_t taken = 0; taken < kMostReceivedPerUpdate && s.connected;) {
                size_t n = s.socket->Receive();
                // Nothing more for now, or the link broke; broken() is asked below. What exceeds
                // the limit stays in the socket until the next call.
                if (n == 0) break;
                s.replies.append(s.socket->receiveArea(), n);
                taken += n;
            }
            // Read before takeReplies(), whose callbacks may uninstall and so delete the socket.
            bool lost = s.socket->broken();
            // Replies that came before the link closed are delivered first; only the requests
            // still open then get their texts untranslated. If takeReplies() returns false a
            // callback has already ended the link.
            if (takeReplies() && lost) loseConnection("the translation server closed the link");
        }
        // Runs after the replies, so one received in this call still counts even if its request's
        // time is over. A callback may have uninstalled in between, hence the test.
        if (s.installed) expireRequests();
        s.unknownReplies.poll();
        s.malformedReplies.poll();
        s.expiredRequests.poll();
    }
    // The main loop's wait ends for the link: a connect's outcome, a reply, room for what waits.
    if (s.socket && s.socket->isOpen() && (s.connecting || s.connected))
        platform::setWaitSocket(platform::WaitSlot::TranslationLink, s.socket->handle(),
                                s.connecting || !s.unsent.empty());
    else
        platform::setWaitSocket(platform::WaitSlot::TranslationLink, -1, false);
}

// Returns an empty string when each socket listening on the port is held by the server this client
// started or by a holder of the server's lock; otherwise the reason in words for the log. A single
// socket held by neither is enough to refuse.
std::string LanguageTranslationServer::untrustedListener(uint16_t port, int startedServer)
{
    std::optional<std::vector<uint64_t>> listeners = platform::loopbackListeners(port);
    // No answer from the system and an empty list are told apart for the message, but both refuse.
    if (!listeners) return "the system does not tell which process listens on the port";
    if (listeners->empty()) return "no process listens on the port any more";
    std::vector<int> trusted;
    // Counted only while it runs, because the system may give an ended process's number to another
    // one.
    if (startedServer > 0 && platform::processRunning(startedServer)) trusted.push_back(startedServer);
    const int lockHolder = platform::NamedLock::holder(kServerLockName);
    // Left out when it is the started server, which is already listed if it still runs.
    if (lockHolder > 0 && lockHolder != startedServer) trusted.push_back(lockHolder);
    for (uint64_t socket : *listeners) {
        bool held = false;
        for (int pid : trusted) held = held || platform::processHoldsSocket(pid, socket);
        // A server that took the lock and then went to the background: the lock table names the
        // process that took it, which has ended, while the child that listens holds the lock through
        // the descriptor it inherited. A process holding the socket and the lock that way is the
        // lock's holder too.
        std::vector<int> holders;
        if (!held) {
            // Looked up only when the direct test failed; the list also serves the message below.
            holders = platform::socketHolders(socket);
            for (int pid : holders) held = held || platform::NamedLock::heldBy(kServerLockName, pid);
        }
        if (held) continue;
        std::string why = "it is neither the translation server this client started";
        why += startedServer > 0 && !platform::processRunning(startedServer) ? " (which has ended)" : "";
        why += " nor the one holding the server's lock";
        // Named by the first of the processes found holding the socket (the walk above).
        const int other = holders.empty() ? -1 : holders.front();
        // With a process 123 called "foo" this adds (it is process 123, "foo"); the name is left
        // out when it is empty.
        if (other > 0) {
            const std::string name = platform::processName(other);
            why += " (it is process " + std::to_string(other) + (name.empty() ? "" : ", \"" + name + "\"") + ")";
        } else {
            why += " (it is a process this client cannot see into)";
        }
        return why;
    }
    return std::string();
}

// Handles all complete replies in the buffer. True means that it needs more bytes; false means
// that a callback ended the link, and the caller must not go on using the socket.
bool LanguageTranslationServer::Packet::takeReplies()
{
    LinkState& s = link();
    TranslationReplyReader::Reply reply;
    for (;;) {
        TranslationReplyReader::Result r = s.replies.next(reply);
        if (r == TranslationReplyReader::Result::NeedMore) return true;
        if (r == TranslationReplyReader::Result::Malformed) {
            s.malformedReplies.note("LanguageTranslationServer::Packet::update: a reply of more than %d bytes without "
                                    "the end of its text; %d bytes dropped.\n",
                                    static_cast<int>(TranslationReplyReader::kMaxReply),
                                    static_cast<int>(TranslationReplyReader::kMaxReply));
            // The reader has already stepped over those bytes, so the loop moves forward and
            // cannot meet the same piece again.
            continue;
        }
        size_t found = s.requests.size();
        // Testing before counting down keeps the unsigned index from going below zero: with three
        // requests i is 2, 1, 0. found stays at the list's size when no id matches.
        for (size_t i = s.requests.size(); i-- > 0;) {
            if (s.requests[i].id == reply.id) {
                found = i;
                break;
            }
        }
        // A request that expired earlier is one way to get here, as its reply may still arrive.
        if (found == s.requests.size()) {
            s.unknownReplies.note("LanguageTranslationServer::Packet::update: reply for id %d, which no request waits "
                                  "for (any more), dropped.\n",
                                  reply.id);
            continue;
        }
        // Answered: out of the list before its callback runs (which may make new requests).
        Request request = std::move(s.requests[found]);
        // The others keep their order, which expireRequests() relies on to find the oldest in
        // front.
        s.requests.erase(s.requests.begin() + static_cast<std::ptrdiff_t>(found));
        // Only the text went to the server, so the prefix is joined to the translation here,
        // untranslated.
        request.translated = request.prefix + reply.text;
        if (request.callback)
            request.callback(request.userData, request.value, request.hasPrefix ? request.prefix.c_str() : nullptr,
                             reply.text.c_str());
        // Going on would read replies from a link that is no longer there.
        if (!s.installed || !s.connected) return false;  // the callback ended the link
    }
}
