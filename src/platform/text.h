// Text encodings at the edge of the system: UTF-8 (SDL, the desktop, scripts) to and from the UTF-16
// units and the 8-bit (Latin-1) text that the client works with.
#pragma once

#include <string>

namespace platform {

// UTF-8 to UTF-16 units; characters above 0xFFFF become surrogate pairs, and a malformed sequence
// becomes one U+FFFD per bad byte.
std::u16string utf8ToUtf16(const std::string& utf8);

// 8-bit text (each byte the character of the same number) to UTF-8.
std::string latin1ToUtf8(const std::string& text);

// UTF-8 to 8-bit text: characters 0-255 stay, every other character becomes '?'.
std::string utf8ToLatin1(const std::string& utf8);

}  // namespace platform
