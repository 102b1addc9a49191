/*
 * Turns translation requests and replies into little-endian bytes and back. The encoders append
 * integers and zero-ended UTF-16 text to a fresh vector, while the reader gathers stream bytes
 * through append and hands out one request per call of next until it needs more. Language words
 * travel as plain numbers and become codes again only when translateText builds its tag.
 */
#include "peers/transerv/transerv_wire.h"

#include "base/unicode.h"
#include "datagen/language_files.h"

namespace transerv {

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void putText(std::vector<uint8_t>& out, const std::u16string& text)
{
    // A zero unit inside the text is written like any other, and the reader would take it for the
    // end.
    for (char16_t u : text) {
        out.push_back(static_cast<uint8_t>(u));
        out.push_back(static_cast<uint8_t>(u >> 8));
    }
    out.push_back(0);
    out.push_back(0);
}

uint32_t get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

}  // namespace

uint32_t languageWord(const std::string& code, int id)
{
    // Only the third letter and the low byte of the id count: "ENU" with id 9 gives 0x55 * 65536 +
    // 9 = 0x550009. A shorter code leaves the upper half zero.
    uint32_t third = code.size() >= 3 ? static_cast<unsigned char>(code[2]) : 0;
    return third * 65536u + (static_cast<uint32_t>(id) & 0xFF);
}

std::string languageCode(uint32_t word)
{
    for (const datagen::LanguageCodeEntry& e : datagen::standardLanguageCodes())
        if (languageWord(e.code, e.id) == word) return e.code;
    // With no matching entry, 0x580063 becomes "?99X"; an unprintable third letter is dropped.
    std::string out = "?";
    out += std::to_string(word & 0xFF);
    char third = static_cast<char>((word >> 16) & 0xFF);
    if (third >= 0x20 && third < 0x7F) out += third;
    return out;
}

std::vector<uint8_t> encodeRequest(const Request& request)
{
    std::vector<uint8_t> out;
    put32(out, static_cast<uint32_t>(request.id));
    put32(out, request.source);
    put32(out, request.target);
    putText(out, request.text);
    return out;
}

std::vector<uint8_t> encodeReply(int32_t id, const std::u16string& text, uint64_t filler)
{
    std::vector<uint8_t> out;
    put32(out, static_cast<uint32_t>(id));
    put32(out, static_cast<uint32_t>(filler));
    put32(out, static_cast<uint32_t>(filler >> 32));
    putText(out, text);
    return out;
}

void RequestReader::append(const uint8_t* data, size_t length) { m_bytes.insert(m_bytes.end(), data, data + length); }

RequestReader::Result RequestReader::next(Request& out)
{
    // Stepping by whole units from the end of the 12-byte header keeps two zero bytes of
    // neighbouring units from passing for the terminator.
    for (size_t at = 12; at + 2 <= m_bytes.size(); at += 2) {
        if (m_bytes[at] != 0 || m_bytes[at + 1] != 0) continue;
        out.id = static_cast<int32_t>(get32(m_bytes.data()));
        out.source = get32(m_bytes.data() + 4);
        out.target = get32(m_bytes.data() + 8);
        out.text.clear();
        for (size_t u = 12; u < at; u += 2) out.text.push_back(static_cast<char16_t>(m_bytes[u] | m_bytes[u + 1] << 8));
        // The next request, if already buffered, must start at offset 0 for the following call.
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(at + 2));
        return Result::Request;
    }
    return m_bytes.size() > kMaxRequest ? Result::Malformed : Result::NeedMore;
}

std::u16string translateText(const Request& request)
{
    std::string tag = "[";
    tag += languageCode(request.source);
    tag += ">";
    tag += languageCode(request.target);
    tag += "] ";
    std::u16string out = utf8ToUnicode(tag);
    // Capitals lie 32 below: 97 becomes 65. Units outside a-z, accented letters included, pass
    // unchanged.
    for (char16_t u : request.text) out.push_back(u >= u'a' && u <= u'z' ? static_cast<char16_t>(u - 32) : u);
    return out;
}

}  // namespace transerv
