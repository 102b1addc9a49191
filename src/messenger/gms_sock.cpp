/*
 * Runs the client's end of the link to the messenger program: it starts the process, connects to
 * it over loopback, exchanges token lines, then queues commands and acts on the lines that come
 * back. HandleGreetingCard learns the own number and calls Launch. From then on Poll carries the
 * connection, with bytes going from the socket to the line reader, through SplitMessages and into
 * HandleMessengerCommand. Outgoing lines wait in m_send until Flush sends them, and before the
 * peer is trusted only the token line may leave. The process id, tokens, launch stage and view
 * state live in messengerState(), apart from the link object, so they outlast a lost connection.
 * After a loss, Reconnect limits how often Launch runs again.
 */
#include "messenger/gms_sock.h"

#include "appstate/app.h"
#include "base/report.h"
#include "base/unicode.h"
#include "config/config.h"
#include "data/filemanager.h"
#include "gump/text/bark_gump.h"
#include "gump/text/text_manager.h"
#include "html/html_gump.h"
#include "language/language.h"
#include "messenger/gm_chat.h"
#include "messenger/messenger_state.h"
#include "messenger/messenger_store.h"
#include "messenger/messenger_windows.h"
#include "net/client_sock.h"
#include "platform/clock.h"
#include "platform/process.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

std::unique_ptr<CGMSSock> g_link;

// Deadlines and waits here are compared on a monotonic clock, so a change of the system time
// cannot stretch or shorten them.
uint64_t nowMs() { return platform::clock().monotonicMs(); }

// Sixteen random bytes become 32 lowercase hex digits, high half first: byte 0xA7 gives "a7". An
// empty string means that no random bytes were to be had, and Launch then starts no program.
std::string newToken()
{
    uint8_t bytes[16];
    if (!platform::randomBytes(bytes, sizeof bytes)) return std::string();
    static const char* kHex = "0123456789abcdef";
    std::string token;
    for (uint8_t b : bytes) {
        token.push_back(kHex[b >> 4]);
        token.push_back(kHex[b & 15]);
    }
    return token;
}

// Widens byte by byte without decoding. The unsigned loop variable matters: byte 0xE9 becomes unit
// 0x00E9, where a signed char would give 0xFFE9.
std::u16string narrowToWide(const std::string& text)
{
    std::u16string out;
    for (unsigned char c : text) out.push_back(c);
    return out;
}

}  // namespace

MessengerState& messengerState()
{
    static MessengerState s;
    return s;
}

MessengerSettings& messengerSettings()
{
    static MessengerSettings s;
    return s;
}

MessengerLinks& messengerLinks()
{
    static MessengerLinks l;
    return l;
}

CGMSSock* messengerLink() { return g_link.get(); }

// A link that already exists is replaced. The new one is built first, then the old one is
// destroyed, which closes its socket.
void CreateMessengerLink() { g_link = std::make_unique<CGMSSock>(); }

void DeleteMessengerLink() { g_link.reset(); }

bool MessengerConnected() { return g_link && g_link->connected(); }

std::u16string OwnMessengerAddress()
{
    return messenger::Decimal(messengerState().ownNumber) + u"@" + narrowToWide(messengerSettings().mailDomain);
}

std::string MessengerProgramPath()
{
    const std::string& set = messengerSettings().program;
    if (!set.empty()) return platform::absolutePath(set);
    // A null install path counts as empty, which leaves the plain relative name "vqn" for
    // absolutePath to resolve. The slash is added only if missing: "/games/x" and "/games/x/" both
    // give "/games/x/vqn".
    std::string folder = FileManager::getHDPath() ? FileManager::getHDPath() : "";
    if (!folder.empty() && folder.back() != '/') folder.push_back('/');
    return platform::absolutePath(folder + "vqn");
}

std::string MessengerCharacterName()
{
    const ClientConfig& c = config();
    // DefaultChar comes from the configuration, so both ends of its range are checked before it
    // indexes the name list. An empty slot falls through to PlayerName as well.
    if (c.DefaultChar >= 0 && c.DefaultChar < CApp::kMaxCharacters) {
        const std::string& listed = theApp().characterNames[c.DefaultChar];
        if (!listed.empty()) return listed;
    }
    return c.PlayerName;
}

// Asks the process to end, gives it up to 1000 ms, then kills it. Does nothing when no process is
// recorded, and clearing childPid makes a second call harmless.
void StopMessengerProgram()
{
    MessengerState& s = messengerState();
    if (s.childPid < 0) return;
    platform::terminateProcess(s.childPid);
    if (!platform::waitForProcess(s.childPid, 1000)) platform::killProcess(s.childPid);
    s.childPid = -1;
}

CGMSSock::CGMSSock()
{
    ZQReport::debug("CSocket::CSocket() begin.\n");
    ZQReport::debug("CGMSSock::CGMSSock(): begin.\n");
}

CGMSSock::~CGMSSock() { close(); }

// Ends the connection but keeps the other queued lines in m_send. The erase has to come before
// m_proofBytes is zeroed, since that count says how much of the front is token line. The minimum
// covers Connect, which empties m_send before it calls this.
void CGMSSock::close()
{
    m_longLines.finish();
    m_unsent.finish();
    m_socket.close();
    m_connected = false;
    m_trusted = false;
    // A token line not yet sent belongs to this connection only.
    m_send.erase(m_send.begin(), m_send.begin() + static_cast<long>(std::min(m_proofBytes, m_send.size())));
    m_proofBytes = 0;
    m_trustDeadlineMs = 0;
}

// Called as soon as the connect succeeds, either from Connect or later from Poll. Commands may
// already be queued by then, so the token line is inserted at the front. With a 32-digit token it
// has 3 + 32 + 2 = 37 units, which makes 74 bytes plus the zero unit, so m_proofBytes is 76.
// Without a token m_proofBytes stays 0 and nothing is sent before trust.
void CGMSSock::connectionMade()
{
    m_connected = true;
    m_trustDeadlineMs = nowMs() + messengerSettings().trustDeadlineMs;
    const std::string& clientToken = messengerState().clientToken;
    if (clientToken.empty()) return;
    std::vector<uint8_t> proof;
    messenger::AppendLineBytes(proof, messenger::ClientTokenLine(clientToken));
    m_send.insert(m_send.begin(), proof.begin(), proof.end());
    m_proofBytes = proof.size();
}

bool CGMSSock::Connect(uint32_t address, uint16_t port)
{
    m_reader.clear();
    m_send.clear();
    // Kept for Poll, which repeats the attempt with the same address and port while the program
    // starts up.
    m_address = address;
    m_port = port;
    close();
    if (!m_socket.open()) {
        ZQReport::error("CGMSSock::Connect: socket creation failed.\n");
        return false;
    }
    m_socket.setNoDelay(true);
    platform::ConnectStatus status = m_socket.startConnect(address, port);
    if (status == platform::ConnectStatus::Failed) {
        m_socket.close();
        return false;
    }
    // A pending connect also returns true. Poll then asks for its outcome and calls connectionMade
    // itself.
    if (status == platform::ConnectStatus::Connected) connectionMade();
    return true;
}

// Static, because it works on the current link object and on the shared launch state. The stage
// decides what happens: a failed start is remembered and ends every later call at the first test,
// an open link is left alone, a running child is connected to again, and otherwise a new process
// is started with new tokens.
bool CGMSSock::Launch(uint16_t port)
{
    MessengerState& s = messengerState();
    if (s.launch == kLaunchFailed) return false;
    CGMSSock* link = messengerLink();
    if (!link || s.ownNumber < 0) {
        s.launch = kLaunchNone;
        return false;
    }
    if (link->isOpen()) {
        // An open link is the program's connection: state 3 once the program proved itself (an
        // open socket still waiting for its token stays where it was until the token comes).
        if (link->connected()) s.launch = kLaunchConnected;
        return true;
    }
    if (s.launch != kLaunchStarted) {
        if (s.childPid >= 0 && platform::processRunning(s.childPid)) {
            // The program this client started still runs: connect to it again, never start a second.
            s.launch = kLaunchStarted;
        } else {
            s.childPid = -1;
            // Both tokens are made together with the process and kept while it runs. A reconnect
            // must use the same pair, because the program received them only once, on its input at
            // the start.
            s.token = newToken();
            s.clientToken = newToken();
            const std::string program = MessengerProgramPath();
            std::string folder = FileManager::getHDPath() ? FileManager::getHDPath() : "";
            folder = platform::absolutePath(folder.empty() ? "." : folder);
            // The tokens are tested before the process is started, so a failure of the random
            // source gives an ordinary failed StartResult and is handled below like any other.
            platform::StartResult started =
                s.token.empty() || s.clientToken.empty()
                    ? platform::StartResult{-1, platform::StartError::Failed, "no random token"}
                    : platform::startProcessWithInput(
                          program,
                          messenger::ProgramArguments(s.ownNumber, messengerSettings().mailDomain, port,
                                                      LanguageManager::getUserLanguageCodeString(),
                                                      config().ZQMessengerPing),
                          folder, messenger::PrivateInput(theApp().accountPassword, s.token, s.clientToken));
            if (!started.ok()) {
                // An install without the program has no mail: a warning, not an error.
                if (started.error == platform::StartError::NotFound)
                    ZQReport::warning("CGMSSock::Launch: %s; there is no mail in this run.\n", started.message.c_str());
                else
                    ZQReport::error("CGMSSock::Launch: %s; there is no mail in this run.\n", started.message.c_str());
                s.launch = kLaunchFailed;
                return false;
            }
            ZQReport::message("CGMSSock::Launch: started '%s' (process %d).\n", program.c_str(), started.pid);
            s.childPid = started.pid;
            s.launch = kLaunchStarted;
        }
        // A program just started needs a moment before it listens.
        link->m_connectUntilMs = nowMs() + messengerSettings().startupConnectMs;
    }
    // Connect empties m_send, so the two list requests below must be queued after it. They stay
    // queued until the program has sent its token.
    link->Connect(platform::kLoopbackAddress, port);
    // Covers only an attempt that failed at once. A connect that is still pending and fails later
    // gets its next try time from Poll.
    if (!link->isOpen()) link->m_nextTryMs = nowMs() + messengerSettings().startupRetryMs;
    SendMessengerCommand(messenger::kAddressList, std::u16string());
    SendMessengerCommand(messenger::kMessageList, std::u16string());
    return true;
}

// Poll comes here on each pass that finds the socket closed outside the startup period, so the
// time test is what spaces the attempts out. With reconnectSeconds at 30, a call 10 seconds after
// the last attempt returns quietly and one after 30 seconds launches. Without a game connection or
// an own number only the view state is reset.
void CGMSSock::Reconnect(const char* reason)
{
    MessengerState& s = messengerState();
    s.viewState = 0;
    CClientSock* game = currentConnection();
    if (!game || !game->isOpen() || s.ownNumber < 0) return;
    const uint64_t now = nowMs();
    const uint64_t wait = static_cast<uint64_t>(messengerSettings().reconnectSeconds) * 1000;
    // The attempted flag lets the first reconnect through at once, whatever lastReconnectMs holds.
    if (s.attempted && now < s.lastReconnectMs + wait) return;
    ZQReport::message("CGMSSock::Reconnect: %s\n", reason ? reason : "");
    if (!messengerLink()) CreateMessengerLink();
    s.attempted = true;
    s.lastReconnectMs = now;
    Launch(messengerSettings().port);
}

// The socket must be closed before Reconnect, because Launch returns early on an open link. When
// this returns the socket may be open again with a new connect under way, so callers return at
// once and don't go on with the old connection's results.
void CGMSSock::lost(const char* reason)
{
    close();
    m_connectUntilMs = 0;
    Reconnect(reason);
}

// One pass goes through the stages in order: closed socket, pending connect, trust deadline,
// reading, sending, then the lines still buffered. Every stage that loses the connection returns
// at once.
void CGMSSock::Poll()
{
    const uint64_t now = nowMs();
    if (!m_socket.isOpen()) {
        if (m_connectUntilMs && now < m_connectUntilMs) {
            // Starting up: the program may not listen yet; try again now and then, never waiting.
            if (now >= m_nextTryMs) {
                // Connect clears m_send, so the commands queued by Launch are copied first and put
                // back behind whatever token line Connect has inserted.
                std::vector<uint8_t> keep = m_send;
                Connect(m_address, m_port);  // a connection made at once puts the token line first
                m_send.insert(m_send.end(), keep.begin(), keep.end());
                if (!m_socket.isOpen()) m_nextTryMs = now + messengerSettings().startupRetryMs;
            }
            return;
        }
        m_connectUntilMs = 0;
        Reconnect("dunno, select with invalid socket");
        return;
    }
    if (!m_connected) {
        platform::ConnectStatus status = m_socket.connectStatus();
        if (status == platform::ConnectStatus::Pending) return;
        if (status == platform::ConnectStatus::Failed) {
            // During startup only the socket is closed. The queued lines stay, and the
            // closed-socket branch above tries again once m_nextTryMs is reached.
            m_socket.close();
            if (m_connectUntilMs && now < m_connectUntilMs) {
                m_nextTryMs = now + messengerSettings().startupRetryMs;
                return;
            }
            lost("the messenger program does not answer");
            return;
        }
        connectionMade();
    }
    // Tested before anything is read, so a token that arrives in the pass where the deadline has
    // been reached comes too late.
    if (!m_trusted && now >= m_trustDeadlineMs) {
        ZQReport::error("CGMSSock: the listener on port %u has not proved itself within %u ms; it is given up.\n",
                        static_cast<unsigned>(m_port), static_cast<unsigned>(messengerSettings().trustDeadlineMs));
        lost("the listener did not prove itself in time");
        return;
    }
    // Readiness to write is asked for only if Flush has something it may send: the whole queue
    // once trusted, before that just the unsent part of the token line.
    platform::SocketReadiness r = m_socket.poll(m_trusted ? !m_send.empty() : m_proofBytes > 0, 0);
    if (r.failed) {
        lost("exception state on socket");
        return;
    }
    if (r.readable) {
        // A bounded amount per pass: the rest waits in the socket for the next one.
        for (size_t taken = 0; taken < kMostReadPerPoll;) {
            if (m_reader.freeBytes() == 0) break;
            // Bounded by the room in the area and by what is left of this pass. With an empty area
            // the first read asks for kAreaSize bytes. If all of them come and the split empties
            // the area, the second read asks for the same again and uses up the pass.
            const size_t asked = std::min(m_reader.freeBytes(), kMostReadPerPoll - taken);
            platform::IoResult got = m_socket.recv(m_reader.freeSpace(), asked);
            if (got.status == platform::IoStatus::WouldBlock) break;
            // An Ok result with zero bytes is the peer's orderly close. Whole lines received
            // before it are still handled. If that split refuses the peer, the socket is already
            // closed and lost is not called.
            if (got.status != platform::IoStatus::Ok || got.bytes == 0) {
                SplitMessages();
                if (m_socket.isOpen()) lost("Exiting due to closed connection.");
                return;
            }
            m_reader.commit(got.bytes);
            m_bytesReceived += got.bytes;
            taken += got.bytes;
            // A full area is cut into lines (or dropped) before more is read.
            if (got.bytes < asked) break;
            SplitMessages();
            if (!m_socket.isOpen()) return;
        }
    }
    if (r.writable) Flush();
    // If Flush has just lost the connection, SplitMessages finds either a closed socket or a
    // reader emptied by the new Connect, and handles nothing.
    if (m_reader.buffered()) SplitMessages();
    m_longLines.poll();
    m_unsent.poll();
}

// Makes one send and keeps what the socket did not take for a later call. A send that would block
// changes nothing and returns true, as the bytes still wait.
bool CGMSSock::Flush()
{
    if (!m_socket.isOpen()) {
        Reconnect("dunno, select with invalid socket");
        return false;
    }
    // Before the peer has proved itself only the client's own token line may go.
    const size_t ready = m_trusted ? m_send.size() : m_proofBytes;
    if (ready == 0) return false;
    platform::IoResult sent = m_socket.send(m_send.data(), ready);
    if (sent.status == platform::IoStatus::Error) {
        lost("socket error in send");
        return false;
    }
    if (sent.status == platform::IoStatus::Ok) {
        m_send.erase(m_send.begin(), m_send.begin() + static_cast<long>(sent.bytes));
        // A send after trust can run past the token line, hence the minimum. With 76 token bytes
        // waiting, 50 sent leave 26, and 200 sent leave 0.
        m_proofBytes -= std::min(m_proofBytes, sent.bytes);
    }
    return !m_send.empty();
}

// The first line of a connection decides about trust, and the lines behind it in the same buffer
// are then handled by the same loop. The socket is tested before each line, so a line whose
// handling closes the link ends the loop.
void CGMSSock::SplitMessages()
{
    std::u16string line;
    bool tooLong = false;
    while (m_socket.isOpen() && m_reader.next(line, tooLong)) {
        if (!m_trusted) {
            MessengerState& s = messengerState();
            // The whole line must match, without a trailing line break. The test for an empty
            // token is needed because TokenLine would then be just "/t ", which any listener could
            // send.
            if (!tooLong && !s.token.empty() && line == messenger::TokenLine(s.token)) {
                m_trusted = true;
                s.launch = kLaunchConnected;
                ZQReport::message("CGMSSock: the messenger program is connected.\n");
                continue;
            }
            refuse("its first line is not the token");
            return;
        }
        if (tooLong) {
            m_longLines.note("CGMSSock::SplitMessages: a line of more than %zu units is ignored.\n",
                             messenger::kWorkUnits);
            continue;
        }
        HandleMessengerCommand(line);
    }
    if (!m_socket.isOpen()) return;
    // A line that filled the receive area without its end is dropped, and the rest of it as it
    // comes: told once per line, however long it runs.
    for (; m_droppedSeen < m_reader.droppedLines(); ++m_droppedSeen) {
        // The token line is short: a first line that fills the area is no proof.
        if (!m_trusted) {
            // The reader's drop count survives its clear(), so all drops are marked as seen here.
            // Otherwise the next connection would be refused for a line of this one.
            m_droppedSeen = m_reader.droppedLines();
            refuse("its first line is longer than the receive area");
            return;
        }
        m_longLines.note("CGMSSock::SplitMessages: a line longer than the receive area (%zu bytes) is dropped.\n",
                         messenger::kAreaSize);
    }
}

// Unlike lost, this does not reconnect by itself. Zeroing m_connectUntilMs keeps Poll out of its
// startup retries, so a later attempt has to pass the time limit in Reconnect.
void CGMSSock::refuse(const char* why)
{
    ZQReport::error("CGMSSock: the listener on port %u is not the messenger program this client started (%s); it "
                    "is not trusted.\n",
                    static_cast<unsigned>(m_port), why);
    close();
    m_connectUntilMs = 0;
    messengerState().viewState = 0;
}

// Takes a line whole or not at all, so the stream never holds part of one. Each unit takes two
// bytes and the zero unit two more: "/s \r\n" has 5 units and needs 12 bytes. Token bytes still
// waiting count against the area too.
size_t CGMSSock::SendMessage(const std::u16string& line)
{
    const size_t bytes = 2 * line.size() + 2;
    if (m_send.size() + bytes > messenger::kAreaSize) {
        m_unsent.note("CGMSSock::SendMessage: a line of %zu bytes does not fit the send area (%zu bytes wait); it is "
                      "not sent.\n",
                      bytes, m_send.size());
        return 0;
    }
    messenger::AppendLineBytes(m_send, line);
    return bytes;
}

size_t SendMessengerCommand(int command, const std::u16string& argument)
{
    // Set before the link is looked up, so the view shows as waiting even when nothing could be
    // queued.
    if (command == messenger::kMessageList) messengerState().viewState = kViewWaiting;
    CGMSSock* link = messengerLink();
    if (!link) return 0;
    return link->SendMessage(messenger::FormatMessengerCommand(command, argument));
}

size_t SendMessengerText(int command, const std::string& text) { return SendMessengerCommand(command, utf8ToUnicode(text)); }

// Chooses by the two-character prefix, in either letter case. A line with an unknown prefix is
// ignored.
void HandleMessengerCommand(const std::u16string& line)
{
    using messenger::LineArgument;
    using messenger::LineHasPrefix;
    if (line.size() > messenger::kWorkUnits) return;
    const std::u16string arg = LineArgument(line);
    if (LineHasPrefix(line, "/h")) {
        if (WebPageGump* page = WebPageGump::current()) page->SetPage(arg.c_str());
    } else if (LineHasPrefix(line, "/f")) {
        if (WebPageGump* page = WebPageGump::current()) page->SetPage(WebPageGump::kLoadFailedPage);
    } else if (LineHasPrefix(line, "/r")) {
        // A body is stored only while the message list is open. StoreBody reports a body it could
        // not place with a negative index, and no window is told then.
        if (!MessageListGump::current()) return;
        int index = Messenger::StoreBody(arg);
        if (index >= 0) MessengerBodyArrived(index);
    } else if (LineHasPrefix(line, "/i")) {
        StaffChatRequest(arg);
    } else if (LineHasPrefix(line, "/m")) {
        StaffChatLine(arg);
    } else if (LineHasPrefix(line, "/e")) {
        StaffChatEnd(arg);
    } else if (LineHasPrefix(line, "/p")) {
        // The list is requested anew and the view waits until an "/s" line sets it to kViewListed.
        messengerState().viewState = kViewWaiting;
        SendMessengerCommand(messenger::kMessageList, std::u16string());
    } else if (LineHasPrefix(line, "/b")) {
        Messenger::ResetAddresses();
        Messenger::ParseAddresses(arg);
    } else if (LineHasPrefix(line, "/s")) {
        // The old list is cleared before the new one is parsed, and the unread count is taken
        // after that, so the notice speaks of the new list.
        Messenger::ResetMessages();
        Messenger::ParseMessageList(arg);
        messengerState().viewState = kViewListed;
        Messenger::RefreshWindows();
        if (Messenger::CountUnread() > 0) TextManager::AddSystemText(0, 3, "You have a new message.");
    } else if (LineHasPrefix(line, "/k")) {
        // The text starts after "/k " and is cut at the first line break: "/k Hello\r\n" shows
        // "Hello".
        std::u16string text = LineArgument(line, 3);
        size_t end = text.find_first_of(u"\r\n");
        if (end != std::u16string::npos) text.resize(end);
        // A system text in UTF-16, as the server's system lines are: any language shows.
        TextManager::prefix() = BarkPrefix{};
        CUnicodeBarkGump::Create(nullptr, text.c_str(), 43, 3, nullptr, nullptr);
    }
}

// Serves two cases. A serial other than the player's means that a card is given to that character,
// and a "/j"-style command line carrying both addresses is queued if a link exists. The player's
// own serial delivers the own number, which is what first starts the program.
void HandleGreetingCard(uint32_t serial, uint32_t number, uint32_t playerSerial)
{
    if (!config().EnableMessenger) return;
    MessengerState& s = messengerState();
    if (serial == 0 || number == 0xFFFFFFFFu) {
        TextManager::AddSystemText(0, 3, "You cannot give your email address to an NPC.");
        return;
    }
    if (serial != playerSerial) {
        if (messengerLink())
            SendMessengerCommand(messenger::kGreetingCard,
                                 messenger::GreetingCardText(number, s.ownNumber,
                                                             narrowToWide(messengerSettings().mailDomain),
                                                             MessengerCharacterName(), theApp().shardName));
        TextManager::AddSystemText(0, 3, "You have given your greeting card to someone.");
        return;
    }
    // The value -1 stands for "no number yet". Only the first number is taken, so a repeated
    // message does not launch again.
    if (s.ownNumber != -1) return;
    s.ownNumber = static_cast<int32_t>(number);
    if (!messengerLink()) CreateMessengerLink();
    CGMSSock::Launch(messengerSettings().port);
}

// With any field left to edit, the composer window takes over and true only means that it was
// opened. Otherwise the mail is built and queued here. The title is used by the composer alone.
bool ComposeMessengerMail(bool pickRecipient, const std::u16string& recipientAddress,
                          const std::u16string& recipientName, bool fromAccount, bool editSubject,
                          const std::u16string& subject, bool editBody, const std::u16string& body,
                          const std::u16string& title, const std::u16string* senderNumber)
{
    if (pickRecipient || editSubject || editBody) {
        OpenSendMessageGump(pickRecipient, recipientAddress, recipientName, fromAccount, editSubject, subject, editBody,
                            body, title);
        return true;
    }
    messenger::MailParts p;
    p.recipientAddress = recipientAddress;
    p.recipientName = recipientName;
    p.senderNumber = senderNumber ? *senderNumber : messenger::Decimal(messengerState().ownNumber);
    p.domain = narrowToWide(messengerSettings().mailDomain);
    p.senderName = fromAccount ? narrowToWide(config().AcctID)
                               : messenger::CharacterOfShard(MessengerCharacterName(), theApp().shardName);
    p.subject = subject;
    p.body = body;
    if (!messengerLink()) return false;
    // The link was checked just above, so 0 can only mean that the line did not fit the free part
    // of the send area. Lines already waiting there count as well.
    if (SendMessengerCommand(messenger::kMail, messenger::MailText(p)) == 0) {
        TextManager::AddSystemText(0, 3, "The mail is too long to be sent.");
        return false;
    }
    return true;
}
