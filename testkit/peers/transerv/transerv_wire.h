// The translation link's wire format as the server side writes and reads it: requests (int32 id,
// source and target language words, UTF-16LE text with its zero unit) and replies (int32 id,
// 8 bytes, UTF-16LE text with its zero unit), all integers little-endian. Written from the format
// itself, for the fake translation server and for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace transerv {

struct Request {
    int32_t id = 0;
    uint32_t source = 0;  // third letter of the code x 65536 + the language's one-byte id
    uint32_t target = 0;
    std::u16string text;
};

// The 32-bit word of a language code and its one-byte id.
uint32_t languageWord(const std::string& code, int id);
// The code a word stands for among the usual install's languages; "?<id><letter>" for another.
std::string languageCode(uint32_t word);

std::vector<uint8_t> encodeRequest(const Request& request);
// A reply; `filler` goes into the 8 bytes the client does not read.
std::vector<uint8_t> encodeReply(int32_t id, const std::u16string& text, uint64_t filler = 0);

// Cuts a byte stream into requests. A request whose text runs past maxBytes is an error.
class RequestReader {
public:
    static constexpr size_t kMaxRequest = 64 * 1024;
    void append(const uint8_t* data, size_t length);
    enum class Result { Request, NeedMore, Malformed };
    Result next(Request& out);

private:
    std::vector<uint8_t> m_bytes;
};

// What the fake server answers: "[<source code>><target code>] " and the text with a-z in capitals.
std::u16string translateText(const Request& request);

}  // namespace transerv
