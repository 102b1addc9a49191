// "credits.dat": the text file of the credits roll. A directive line is "!" and then keyword and
// value pairs separated by spaces ("color"/"defaultcolor" with a "#RRGGBB" or decimal colour,
// "font"/"defaultfont" with a UTF-16 font number, "song" with a song number); every other line, an
// empty one included, is a line of the roll. And the demo install's credits.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace datagen {

class CreditsWriter {
public:
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    // A directive line of keyword and value pairs, in order.
    CreditsWriter& directive(const Pairs& pairs);
    // A line of the roll as it stands.
    CreditsWriter& line(const std::string& text);
    // Any line as it stands (damaged or unusual files).
    CreditsWriter& raw(const std::string& text) { return line(text); }

    // The file's text, every line ended by lineEnd.
    std::string text(const std::string& lineEnd = "\r\n") const;
    bool write(const std::string& path, std::string* error = nullptr, const std::string& lineEnd = "\r\n") const;

    // "#RRGGBB" of 8-bit channels.
    static std::string colour(int red, int green, int blue);

private:
    std::vector<std::string> m_lines;
};

// The demo's credits: a title, headings and names in the three fonts and a few colours, over two
// songs.
CreditsWriter demoCredits();
// The songs the demo's credits play, in order.
std::vector<int> demoCreditsSongs();

}  // namespace datagen
