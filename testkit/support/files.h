// Reading and writing whole files in tests, and waiting for a file to say something.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

std::string readTextFile(const std::string& path);  // empty when missing
std::vector<uint8_t> readBinaryFile(const std::string& path);
bool writeTextFile(const std::string& path, const std::string& text);
bool writeBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes);
bool fileExists(const std::string& path);

// Waits (polling) until the file holds the text; true when it did. timeoutMs guards against a hang
// and is scaled by the machine's factor (hang_guard.h).
bool waitForFileContaining(const std::string& path, const std::string& text, int timeoutMs);

// The lines of a text, without their line ends.
std::vector<std::string> splitLines(const std::string& text);

// The first of the pieces that the text does not hold in this order (each after the one before);
// empty when it holds them all.
std::string firstMissingInOrder(const std::string& text, const std::vector<std::string>& pieces);

// How many times the text holds the piece (overlapping ones each counted).
size_t countOccurrences(const std::string& text, const std::string& piece);
// How many reports the lines of a report log that hold the piece stand for: a line written in full
// is one, a count line ("HandleStatus: ... 1,234 more like this.") its number. The log counts a line
// repeated from one place (base/report.h); its reader calls ReportLog::writeCounts first.
size_t reportsIn(const std::string& log, const std::string& piece);

// The bytes of the text after the end of its first line that holds the piece (a log's growth since
// that line); the whole text's size when no line holds it.
size_t bytesAfterLineWith(const std::string& text, const std::string& piece);

}  // namespace testkit
