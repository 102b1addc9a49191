// The words on the demo's front-end buttons keep clear of the buttons' borders: on the main menu's
// side buttons (the longest words, "Account" and "Credits", on the narrowest faces), the character
// list's New and Delete and the shard list's sort buttons, no pixel of a word's ink or of its dark
// halo lies on the one-pixel border or on the face's pixel next to it, in any look of the button.
// The art is read from the install as the client reads gump art.
#include "front_client_fixture.h"

#include "gfx/gump_art.h"
#include "gfx/spans.h"

#include <string>
#include <vector>

namespace {

constexpr uint16_t kInk = 0x7FFF;                           // the words' white
constexpr uint16_t kHalo = (2 << 10) | (2 << 5) | 2;        // the dark rim round them

struct WordedArt {
    const char* what;
    int32_t first, last;  // the arts of the button's looks
};

const WordedArt kArts[] = {
    {"the main menu's side buttons", 5507, 5527},
    {"the character list's Delete and New", 5530, 5535},
    {"the shard list's sort buttons", 2363, 2371},
};

// The pixels of the word's ink or halo within two pixels of the art's edges, as "x,y" places.
std::vector<std::string> wordAtTheBorder(int32_t art)
{
    std::vector<std::string> out;
    const int w = GumpArtWidth(art), h = GumpArtHeight(art);
    if (w <= 4 || h <= 4) return {"no art"};
    std::vector<uint16_t> pixels(static_cast<size_t>(w) * h, 0);
    GumpArtDraw(CopySpan, art, 0, 0, pixels.data(), w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool nearEdge = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            const uint16_t p = pixels[static_cast<size_t>(y) * w + x];
            if (nearEdge && (p == kInk || p == kHalo)) out.push_back(std::to_string(x) + "," + std::to_string(y));
        }
    return out;
}

class ButtonWordMargins : public fronttest::FrontClient {};

TEST_F(ButtonWordMargins, NoWordTouchesItsButtonsBorder)
{
    startClient(1);
    for (const WordedArt& a : kArts)
        for (int32_t art = a.first; art <= a.last; ++art) {
            std::vector<std::string> touching = wordAtTheBorder(art);
            std::string places;
            for (const std::string& s : touching) places += " " + s;
            EXPECT_TRUE(touching.empty()) << a.what << ": art " << art << " has its word at the border at" << places;
        }
    stopClient();
}

}  // namespace
