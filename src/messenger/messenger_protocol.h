// The messenger program's line protocol and command line, as plain functions and one byte-stream
// reader: the outgoing command lines, the incoming prefixes and arguments, the reader that cuts the
// received bytes into lines, the argument vector and private input the program is started with, the
// mail text and the greeting-card text. Nothing here touches a socket or a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace messenger {

// The receive and send areas of the link, in bytes.
constexpr size_t kAreaSize = 65536;
// The longest incoming line handled, in units (a longer one is ignored whole).
constexpr size_t kWorkUnits = 30000;
// The port the program listens on.
constexpr uint16_t kDefaultPort = 5300;

// The outgoing commands.
enum Command {
    kPage = 1, kAddressList = 2, kAddAddress = 3, kDeleteAddress = 4, kDeleteCard = 5, kBody = 6, kMail = 7,
    kDeleteMessage = 8, kMessageList = 9, kStaffChatOpen = 10, kStaffChatEnd = 11, kStaffChatLine = 12,
    kMessagesClosed = 13, kMarkRead = 14, kGreetingCard = 15,
};

// The text of an outgoing command line: its prefix, the argument and "\r\n" (without the zero
// unit). Commands 2, 9 and 13 carry no argument whatever is given; any number outside 1-15 is an
// "ECHO: " line. The argument ends at its first CR or LF, so that no text a stranger wrote (a link
// target in a mail, a page address) can add a command line of its own for a program that splits
// lines there; only the mail text of command 7, whose prefix already ends its line and whose header
// values are made safe (MailText), keeps its line breaks.
std::u16string FormatMessengerCommand(int command, const std::u16string& argument);
// The line's bytes on the wire: UTF-16LE units and one zero unit, appended to `out`.
void AppendLineBytes(std::vector<uint8_t>& out, const std::u16string& line);

// An incoming line's two-unit prefix matches (ASCII case ignored; `prefix` lower case).
bool LineHasPrefix(const std::u16string& line, const char* prefix);
// The argument of an incoming line: the units from `from` (4 for most commands, the fifth unit);
// empty for a shorter line.
std::u16string LineArgument(const std::u16string& line, size_t from = 4);

// Cuts the received bytes into lines ended by a zero unit (UTF-16LE, whatever the host's order).
// Bytes go into a fixed area of kAreaSize; several lines may come in one read and a line may be
// split anywhere, even inside a unit. When the area is full and holds no zero unit, its bytes are
// dropped and so is the rest of that line up to its terminator; the stream goes on after it.
class LineReader {
public:
    LineReader() : m_area(kAreaSize) {}
    // The free part of the area, to read into; then commit what was read.
    uint8_t* freeSpace() { return m_area.data() + m_count; }
    size_t freeBytes() const { return kAreaSize - m_count; }
    void commit(size_t bytes);
    // Appends bytes (as many as fit; returns how many were taken).
    size_t append(const uint8_t* data, size_t length);
    // The next whole line, or false when none is held; empty lines are skipped. A line of more than kWorkUnits units comes
    // back with `tooLong` set and no text.
    bool next(std::u16string& line, bool& tooLong);
    size_t buffered() const { return m_count; }
    bool discarding() const { return m_discarding; }
    // Over-long lines dropped so far.
    size_t droppedLines() const { return m_dropped; }
    void clear();

private:
    std::vector<uint8_t> m_area;
    size_t m_count = 0;
    size_t m_scanned = 0;  // even offset up to which no zero unit was found
    bool m_discarding = false;
    size_t m_dropped = 0;
};

// The language id on the program's command line, by the first three letters of the code.
int LanguageId(const char* code);
// The program's arguments (after its path): "-U:<number>@<domain>", "-O:<port>", "-D:<language
// id>" and, when the ping is off, "-Q:". The password is not among them.
std::vector<std::string> ProgramArguments(int32_t number, const std::string& domain, uint16_t port,
                                          const char* languageCode, bool ping);
// What the program reads on its standard input: "P:" and the password, then "T:" and the token it
// proves itself with, then "C:" and the token this client proves itself with, each on a line of
// its own (line breaks in the password are dropped: they cannot be typed).
std::string PrivateInput(const std::string& password, const std::string& token, const std::string& clientToken);
// The first line the program sends on the link, which proves it is the program this client started.
std::u16string TokenLine(const std::string& token);
// The first line this client sends on the link ("/t ", the client's token and "\r\n"), which proves
// to the program that the peer is the client that started it. The two tokens differ, so a listener
// that took the port first learns nothing from the client's line that it could answer with.
std::u16string ClientTokenLine(const std::string& clientToken);

// A header value made safe: carriage returns and line feeds dropped.
std::u16string HeaderValue(const std::u16string& text);
// A name made safe for a quoted header field: as HeaderValue, and double quotes dropped.
std::u16string HeaderName(const std::u16string& text);
// An address made safe for the angle brackets: as HeaderValue, and "<", ">" and quotes dropped.
std::u16string HeaderAddress(const std::u16string& text);

// The mail text of command 7. Every value is made safe as above.
struct MailParts {
    std::u16string recipientAddress, recipientName;
    std::u16string recipientComment = u"dummy";
    std::u16string senderNumber;  // the own messenger number in decimal (or the caller's text)
    std::u16string domain;
    std::u16string senderName;    // the account name, or "<character> of <shard>"
    std::u16string subject, body;
};
std::u16string MailText(const MailParts& parts);
// "<character> of <shard>", or "of Nowhere" without a shard name.
std::u16string CharacterOfShard(const std::string& character, const std::string& shard);
// The greeting card text of command 15.
std::u16string GreetingCardText(uint32_t otherNumber, int32_t ownNumber, const std::u16string& domain,
                                const std::string& character, const std::string& shard);

std::u16string Decimal(int64_t value);

}  // namespace messenger
