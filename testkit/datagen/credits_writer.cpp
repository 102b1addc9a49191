/*
 * Collects the lines of a credits roll in memory and turns them into file bytes on request.
 * Directives and plain lines go into one list in call order, so a directive stands ahead of the
 * lines added after it. The line end is chosen only when the text is built, and the demo roll is
 * made through the same chained calls.
 */
#include "datagen/credits_writer.h"

#include "datagen/file_out.h"

#include <cstdio>

namespace datagen {

CreditsWriter& CreditsWriter::directive(const Pairs& pairs)
{
    std::string text = "!";
    // Each pair brings its own leading space, so {font, 1} gives "! font 1".
    for (const auto& [keyword, value] : pairs) text += " " + keyword + " " + value;
    m_lines.push_back(text);
    return *this;
}

CreditsWriter& CreditsWriter::line(const std::string& text)
{
    m_lines.push_back(text);
    return *this;
}

std::string CreditsWriter::text(const std::string& lineEnd) const
{
    std::string out;
    for (const std::string& l : m_lines) out += l + lineEnd;
    return out;
}

bool CreditsWriter::write(const std::string& path, std::string* error, const std::string& lineEnd) const
{
    std::string t = text(lineEnd);
    return writeDataFile(path, std::vector<uint8_t>(t.begin(), t.end()), error);
}

std::string CreditsWriter::colour(int red, int green, int blue)
{
    // Seven characters and the closing zero fill the eight bytes. The masks hold each channel to
    // two digits: 256 becomes 00.
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", red & 0xFF, green & 0xFF, blue & 0xFF);
    return text;
}

// demoCredits reads entries 0 and 1, so this list must keep at least two songs.
std::vector<int> demoCreditsSongs() { return {9, 13}; }

CreditsWriter demoCredits()
{
    CreditsWriter w;
    std::vector<int> songs = demoCreditsSongs();
    w.directive({{"song", std::to_string(songs[0])}, {"song", std::to_string(songs[1])},
                 {"defaultcolor", CreditsWriter::colour(230, 230, 230)}});
    w.directive({{"font", "1"}, {"color", CreditsWriter::colour(250, 210, 60)}});
    w.line("Orvane Online");
    w.line("");
    w.line("");
    const struct {
        const char* heading;
        std::vector<const char*> names;
    } sections[] = {
        {"Design", {"Ada Brightwater", "Tobin Marsh"}},
        {"Programming", {"Ilse Varga", "Corwin Hale", "Mira Okonkwo"}},
        {"Art", {"Pell Ashdown", "Juniper Reyes"}},
        {"Music", {"Oskar Lindqvist"}},
        {"Testing", {"The players of the test shard"}},
    };
    for (const auto& s : sections) {
        w.directive({{"font", "2"}, {"color", CreditsWriter::colour(120, 180, 255)}});
        w.line(s.heading);
        for (const char* name : s.names) w.line(name);
        w.line("");
    }
    w.line("");
    w.directive({{"color", CreditsWriter::colour(250, 210, 60)}});
    w.line("Thank you for playing");
    return w;
}

}  // namespace datagen
