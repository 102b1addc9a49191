// CGMSSock: the link to the messenger program, which the client starts itself and reaches over TCP
// on 127.0.0.1. The program is started from an argument vector (no shell, no password), with the
// install folder as its working folder and only the standard descriptors; the password and a
// per-run token go to it on its standard input, and it must send the token as its first line before
// the link trusts it: nothing is sent to, and nothing is taken from, a listener that cannot, and one
// that stays silent is given up after a few seconds. The client proves itself in turn: its first
// line is a second token, handed to the program on the same input, which the program checks before
// it answers.
// Lines are UTF-16LE units ended by one zero unit. All calls come from the main thread.
#pragma once

#include "base/repeated_report.h"
#include "messenger/messenger_protocol.h"
#include "platform/tcp_socket.h"

#include <cstdint>
#include <string>
#include <vector>

class CGMSSock {
public:
    // Bytes one Poll takes from the socket at most: two receive areas. What a peer sends beyond it
    // waits for the next pass, so a peer that never stops sending cannot hold the pass.
    static constexpr size_t kMostReadPerPoll = 2 * messenger::kAreaSize;

    CGMSSock();
    ~CGMSSock();
    CGMSSock(const CGMSSock&) = delete;
    CGMSSock& operator=(const CGMSSock&) = delete;

    // Starts a connect to address:port that never waits (both areas emptied); false when no socket
    // could be made or the attempt failed at once.
    bool Connect(uint32_t address, uint16_t port);
    // Starts the program unless it runs, then connects (see the file comment); false when nothing
    // could be started.
    static bool Launch(uint16_t port);
    // A rate-limited Launch after the link went down, while the game connection is up.
    static void Reconnect(const char* reason);

    // Once per main-loop pass: carries a connect on, gives up a listener that has not proved itself
    // in time, reads (at most kMostReadPerPoll), sends what waits, handles whole lines.
    void Poll();
    // One send of what waits; true when bytes remain pending.
    bool Flush();
    // Hands every whole received line to HandleMessengerCommand.
    void SplitMessages();
    // Queues a line (without its zero unit); its size in bytes, 0 when it does not fit the send
    // area (nothing is queued).
    size_t SendMessage(const std::u16string& line);

    bool isOpen() const { return m_socket.isOpen(); }
    // Connected and proven by the token.
    bool connected() const { return m_socket.isOpen() && m_connected && m_trusted; }
    bool trusted() const { return m_trusted; }
    size_t pendingBytes() const { return m_send.size(); }
    // Every byte read from the program since the link was made (tests).
    uint64_t bytesReceived() const { return m_bytesReceived; }
    const std::vector<uint8_t>& pending() const { return m_send; }
    void close();

private:
    void lost(const char* reason);
    // The listener is not the program this client started: closed, logged (why), not tried again
    // until the link is next started.
    void refuse(const char* why);
    // The connection is made: the client's token line goes first, and the deadline for the
    // program's starts.
    void connectionMade();
    platform::TcpSocket m_socket;
    messenger::LineReader m_reader;
    std::vector<uint8_t> m_send;
    bool m_connected = false;
    bool m_trusted = false;
    size_t m_proofBytes = 0;       // the client's token line at the front of m_send, sent before trust
    uint64_t m_trustDeadlineMs = 0;  // the peer must have proved itself by then
    uint64_t m_connectUntilMs = 0;  // while starting up: refused connects are tried again until then
    uint64_t m_nextTryMs = 0;
    uint32_t m_address = 0;
    uint16_t m_port = 0;
    uint64_t m_bytesReceived = 0;
    size_t m_droppedSeen = 0;  // the reader's dropped lines already reported
    // What the program can repeat without end is logged once, then counted.
    RepeatedReport m_longLines{ReportLog::Kind::Warning, "CGMSSock::SplitMessages", "over-long lines dropped"};
    RepeatedReport m_unsent{ReportLog::Kind::Error, "CGMSSock::SendMessage",
                            "lines that do not fit the send area, not sent"};
};

// The link object (null when none), its creation and deletion (closing its socket).
CGMSSock* messengerLink();
void CreateMessengerLink();
void DeleteMessengerLink();
// The link is up and trusted.
bool MessengerConnected();

// Queues the command with its argument on the link; the bytes queued, 0 without a link or when it
// does not fit. Formatting command 9 sets the view state to "waiting".
size_t SendMessengerCommand(int command, const std::u16string& argument);
size_t SendMessengerText(int command, const std::string& text);
// Handles one whole incoming line.
void HandleMessengerCommand(const std::u16string& line);
// The game message 0xBB: a character's messenger number (0xFFFFFFFF none).
void HandleGreetingCard(uint32_t serial, uint32_t number, uint32_t playerSerial);
// Sends a mail at once, or opens a composer when a field is to be edited (see SendMessageGump).
// False when a mail sent at once did not fit the link's send area (or there is no link).
bool ComposeMessengerMail(bool pickRecipient, const std::u16string& recipientAddress,
                          const std::u16string& recipientName, bool fromAccount, bool editSubject,
                          const std::u16string& subject, bool editBody, const std::u16string& body,
                          const std::u16string& title, const std::u16string* senderNumber = nullptr);

// The own address: the own messenger number, "@" and the mail domain.
std::u16string OwnMessengerAddress();
// The program's path: the setting, or "vqn" in the install folder, absolute.
std::string MessengerProgramPath();
// The character name for the mail and the greeting card: the list slot in use, else the name typed.
std::string MessengerCharacterName();
// Ends the program this client started (at shutdown).
void StopMessengerProgram();
