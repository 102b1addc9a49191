/*
 * Moves whole files through binary streams, so no byte is translated on the way, and searches log
 * text held in strings. The binary reader and the polling wait both go through the text reader,
 * the report count through the line splitter.
 */
#include "support/files.h"
#include "support/hang_guard.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>

namespace testkit {

std::string readTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A file that cannot be opened adds nothing here, so it reads the same as an empty one.
    out << in.rdbuf();
    return out.str();
}

std::vector<uint8_t> readBinaryFile(const std::string& path)
{
    std::string s = readTextFile(path);
    return std::vector<uint8_t>(s.begin(), s.end());
}

bool writeTextFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

bool writeBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool fileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool waitForFileContaining(const std::string& path, const std::string& text, int timeoutMs)
{
    auto deadline = hangGuardDeadline(std::chrono::milliseconds(timeoutMs));
    for (;;) {
        // The file is read before the clock is checked, so text already there counts even with no
        // time left.
        if (readTextFile(path).find(text) != std::string::npos) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<std::string> splitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    // A line end that closes the text adds no empty line: "a\n\nb\n" gives "a", "" and "b".
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string firstMissingInOrder(const std::string& text, const std::vector<std::string>& pieces)
{
    size_t pos = 0;
    for (const std::string& piece : pieces) {
        size_t found = text.find(piece, pos);
        if (found == std::string::npos) return piece;
        // Going on from behind the match makes each piece need its own text: "ab" alone does not
        // satisfy "ab" then "b".
        pos = found + piece.size();
    }
    return std::string();
}

size_t countOccurrences(const std::string& text, const std::string& piece)
{
    if (piece.empty()) return 0;
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

size_t reportsIn(const std::string& log, const std::string& piece)
{
    size_t n = 0;
    for (const std::string& line : splitLines(log)) {
        if (line.find(piece) == std::string::npos) continue;
        const size_t dots = line.find(": ... ");
        const size_t more = line.rfind(" more like this.");
        // A line without both marks in this order is one full report; the last test also keeps the
        // length below from wrapping under zero.
        if (dots == std::string::npos || more == std::string::npos || more < dots + 6) {
            ++n;
            continue;
        }
        // In the header's example dots is 12 and more is 23, so five characters from 18 give
        // "1,234"; strtoull would stop at the comma and return 1.
        std::string number = line.substr(dots + 6, more - dots - 6);
        std::erase(number, ',');
        n += std::strtoull(number.c_str(), nullptr, 10);
    }
    return n;
}

size_t bytesAfterLineWith(const std::string& text, const std::string& piece)
{
    const size_t at = text.find(piece);
    if (at == std::string::npos) return text.size();
    const size_t lineEnd = text.find('\n', at);
    // A line not yet ended has nothing after it.
    return lineEnd == std::string::npos ? 0 : text.size() - lineEnd - 1;
}

}  // namespace testkit
