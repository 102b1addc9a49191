/*
 * Defines the text and byte format spoken with the messenger program, in both directions. Outgoing
 * commands are built by FormatMessengerCommand, with MailText or GreetingCardText supplying longer
 * arguments, and AppendLineBytes turns them into bytes ended by a zero unit. Incoming bytes are
 * placed in the LineReader's fixed area through commit or append, and next cuts them into lines
 * that LineHasPrefix and LineArgument take apart. The remaining functions build the program's
 * start arguments, its private input and the token lines. Apart from the LineReader's own buffer,
 * nothing is kept between calls.
 */
#include "messenger/messenger_protocol.h"

#include <cstring>

namespace messenger {

namespace {

// Indexed by command number. Entry 0 is null and must not be reached, which the range test in
// FormatMessengerCommand ensures. Entry 7 brings its own line break, so its line ends with two.
const char* const kPrefixes[16] = {nullptr, "/g ", "/b ", "/a ", "/d ", "/v ", "/r ", "/x\r\n",
                                   "/o ", "/s ", "/i ", "/e ", "/m ", "/y ", "/j ", "/q "};

void appendNarrow(std::u16string& out, const char* text)
{
    for (; *text; ++text) out.push_back(static_cast<unsigned char>(*text));
}

// Folds ASCII letters only and without the locale: 'R' (0x52) becomes 'r' (0x72), everything else
// passes unchanged.
char16_t lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

std::u16string widen(const std::string& text)
{
    std::u16string out;
    for (unsigned char c : text) out.push_back(c);
    return out;
}

std::u16string without(const std::u16string& text, const char16_t* drop)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text)
        if (!std::char_traits<char16_t>::find(drop, std::char_traits<char16_t>::length(drop), c)) out.push_back(c);
    return out;
}

}  // namespace

std::u16string Decimal(int64_t value)
{
    std::u16string out;
    appendNarrow(out, std::to_string(value).c_str());
    return out;
}

// Arguments are cut at their first line break so that they cannot add lines to the command. Only
// mail is passed whole, since its headers and body need their breaks. A number outside 1 to 15
// gives an echo line: command 0 with "hi\nyou" becomes "ECHO: hi\r\n".
std::u16string FormatMessengerCommand(int command, const std::u16string& argument)
{
    std::u16string line;
    if (command < 1 || command > 15) {
        appendNarrow(line, "ECHO: ");
        line += argument.substr(0, argument.find_first_of(u"\r\n"));
    } else {
        appendNarrow(line, kPrefixes[command]);
        if (command == kMail) line += argument;
        else if (command != kAddressList && command != kMessageList && command != kMessagesClosed)
            line += argument.substr(0, argument.find_first_of(u"\r\n"));
    }
    appendNarrow(line, "\r\n");
    return line;
}

// Writes the low byte first on any host: unit 0x20AC becomes AC 20. The two zero bytes at the end
// are what LineReader::next looks for.
void AppendLineBytes(std::vector<uint8_t>& out, const std::u16string& line)
{
    out.reserve(out.size() + 2 * line.size() + 2);
    for (char16_t c : line) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    out.push_back(0);
    out.push_back(0);
}

// Only the line is folded to lower case, so the prefix has to be given in lower case and with at
// least two characters.
bool LineHasPrefix(const std::u16string& line, const char* prefix)
{
    return line.size() >= 2 && lower(line[0]) == static_cast<unsigned char>(prefix[0]) &&
           lower(line[1]) == static_cast<unsigned char>(prefix[1]);
}

std::u16string LineArgument(const std::u16string& line, size_t from)
{
    // The size test keeps substr from throwing on a line shorter than the prefix: "/k" with from 3
    // gives an empty string.
    return line.size() > from ? line.substr(from) : std::u16string();
}

// Counts bytes that the caller has already written at freeSpace(). The count is held to the free
// room, so m_count cannot pass the end of the area.
void LineReader::commit(size_t bytes)
{
    if (bytes > freeBytes()) bytes = freeBytes();
    m_count += bytes;
}

// May take less than it is given. The return value tells how much, and the caller has to offer the
// rest again after next has made room.
size_t LineReader::append(const uint8_t* data, size_t length)
{
    size_t n = length < freeBytes() ? length : freeBytes();
    if (n) std::memcpy(freeSpace(), data, n);
    commit(n);
    return n;
}

// Leaves m_dropped alone, because CGMSSock compares that running total with its own count of
// reported drops.
void LineReader::clear()
{
    m_count = 0;
    m_scanned = 0;
    m_discarding = false;
}

// Returns true for each finished line, also for one over kWorkUnits, which comes back empty with
// tooLong set. False means that more bytes are needed. Call it until it returns false, as one read
// may hold several lines.
bool LineReader::next(std::u16string& line, bool& tooLong)
{
    tooLong = false;
    for (;;) {
        // The first zero unit at an even offset.
        size_t end = m_scanned;
        while (end + 1 < m_count && !(m_area[end] == 0 && m_area[end + 1] == 0)) end += 2;
        if (end + 1 >= m_count) {
            // The next call resumes here and does not scan the same units again. The offset is
            // even, and a lone last byte is left unread: with 3 bytes held and no terminator the
            // scan stops at 2.
            m_scanned = end;
            if (m_count == kAreaSize) {
                // Full without a terminator: the line is too long for the area. Drop what is held
                // (an even count, so the units stay aligned) and the rest of it as it comes.
                if (!m_discarding) ++m_dropped;
                // Stays set until a terminator is found, so a line two and a half areas long is
                // counted once, and its last half is thrown away with its terminator.
                m_discarding = true;
                m_count = 0;
                m_scanned = 0;
            }
            return false;
        }
        // An empty line (a zero unit that came in a read after its line's end) is skipped too.
        const bool dropping = m_discarding || end == 0;
        if (!dropping) {
            size_t units = end / 2;
            if (units > kWorkUnits) {
                tooLong = true;
                line.clear();
            } else {
                line.resize(units);
                for (size_t i = 0; i < units; ++i)
                    line[i] = static_cast<char16_t>(m_area[2 * i] | (m_area[2 * i + 1] << 8));
            }
        }
        // Skip the terminator and any further zero units; keep the rest (an incomplete last unit too).
        size_t rest = end + 2;
        while (rest + 1 < m_count && m_area[rest] == 0 && m_area[rest + 1] == 0) rest += 2;
        // The moved ranges may overlap, hence memmove. For 41 00 00 00 42 the line ends at 2 and
        // rest is 4, so one byte (42) moves to the front and waits for its other half.
        std::memmove(m_area.data(), m_area.data() + rest, m_count - rest);
        m_count -= rest;
        m_scanned = 0;
        m_discarding = false;
        // After a discarded or empty line the loop goes on, so the caller gets the next whole line
        // in the same call.
        if (!dropping) return true;
    }
}

// Compares the first three characters, in lower case only. A null or unknown code gets the same
// number as "enu".
int LanguageId(const char* code)
{
    if (!code) return 8818;
    if (std::strncmp(code, "enu", 3) == 0) return 8818;
    if (std::strncmp(code, "jpn", 3) == 0) return 8870;
    if (std::strncmp(code, "deu", 3) == 0) return 8871;
    if (std::strncmp(code, "fra", 3) == 0) return 8872;
    if (std::strncmp(code, "kor", 3) == 0) return 8873;
    return 8818;
}

// For number 12, port 5000 and language "fra" the list starts with "-U:12@" and the domain, then
// "-O:5000" and "-D:8872". "-Q:" is added only when ping is off.
std::vector<std::string> ProgramArguments(int32_t number, const std::string& domain, uint16_t port,
                                          const char* languageCode, bool ping)
{
    std::vector<std::string> args;
    args.push_back("-U:" + std::to_string(number) + "@" + domain);
    args.push_back("-O:" + std::to_string(port));
    args.push_back("-D:" + std::to_string(LanguageId(languageCode)));
    if (!ping) args.push_back("-Q:");
    return args;
}

// One field per line, so line breaks are removed from the password: "ab\ncd" is written as
// "P:abcd" and cannot start a field of its own.
std::string PrivateInput(const std::string& password, const std::string& token, const std::string& clientToken)
{
    std::string out = "P:";
    for (char c : password)
        if (c != '\r' && c != '\n') out.push_back(c);
    out += "\nT:" + token + "\nC:" + clientToken + "\n";
    return out;
}

// Has no line break, unlike ClientTokenLine, because it is compared with the received line as a
// whole.
std::u16string TokenLine(const std::string& token) { return u"/t " + widen(token); }
std::u16string ClientTokenLine(const std::string& clientToken) { return u"/t " + widen(clientToken) + u"\r\n"; }

std::u16string HeaderValue(const std::u16string& text) { return without(text, u"\r\n"); }
// Also drops the double quote, since the name is placed between quotes. HeaderAddress drops the
// angle brackets too, for the same reason.
std::u16string HeaderName(const std::u16string& text) { return without(text, u"\r\n\""); }
std::u16string HeaderAddress(const std::u16string& text) { return without(text, u"\r\n<>\""); }

// Each header field is stripped of line breaks, so a subject or name cannot add a header. The
// empty line after the subject separates the headers from the body, which is copied unchanged.
std::u16string MailText(const MailParts& p)
{
    std::u16string out = u"To: <" + HeaderAddress(p.recipientAddress) + u"> \"" + HeaderName(p.recipientName) +
                         u"\" (" + without(p.recipientComment, u"\r\n()") + u")\r\n";
    out += u"From: <" + HeaderAddress(p.senderNumber) + u"@" + HeaderAddress(p.domain) + u"> \"" +
           HeaderName(p.senderName) + u"\"\r\n";
    out += u"Subject: " + HeaderValue(p.subject) + u"\r\n\r\n";
    out += p.body;
    return out;
}

std::u16string CharacterOfShard(const std::string& character, const std::string& shard)
{
    return widen(character) + u" of " + (shard.empty() ? std::u16string(u"Nowhere") : widen(shard));
}

// The other character's address comes first, under the fixed name "Unknown", then the own name and
// address. CharacterOfShard writes "Nowhere" for an empty shard name.
std::u16string GreetingCardText(uint32_t otherNumber, int32_t ownNumber, const std::u16string& domain,
                                const std::string& character, const std::string& shard)
{
    const std::u16string d = HeaderAddress(domain);
    return u"\"Unknown\"<" + Decimal(otherNumber) + u"@" + d + u"> \"" + HeaderName(CharacterOfShard(character, shard)) +
           u"\"<" + Decimal(ownNumber) + u"@" + d + u">";
}

}  // namespace messenger
