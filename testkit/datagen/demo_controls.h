// The demo install's art for the mouse and the controls: the 39 cursor arts (static art 24659-24697,
// their hot spots marked by a pure green pixel in row 0 and column 0), the gump art of the waiting
// box, its buttons, the death menu, the yes/no box, the hue window with its thumb and button, the
// snow flake, the shard list's sort buttons and the markers of their best rows (2360-2371), and the
// first tutorial picture
// ("tutorial/1gen.tga").
#pragma once

#include "datagen/art_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

namespace democontrols {
constexpr int kCursorSize = 30;  // every demo cursor art is 30 x 30, markers included
constexpr int kTutorialWidth = 640;
constexpr int kTutorialHeight = 480;
}  // namespace democontrols

// The hot spot the demo's cursor art marks (in the art's own coordinates).
struct CursorHotSpot {
    int x = 0;
    int y = 0;
};
CursorHotSpot demoCursorHotSpot(int32_t art);

// The cursor art with its markers (an empty picture for an id outside 24659-24697).
Picture demoCursorPicture(int32_t art);
// The controls' gump art (an empty picture for an id that is not one of them).
Picture demoControlGumpPicture(int32_t id);
// The ids demoControlGumpPicture draws.
std::vector<int32_t> demoControlGumpIds();

// Appends the cursor arts and the controls' gump arts to the demo's items.
void addDemoControlArt(std::vector<Item>& art, std::vector<Item>& gumps);

// The first general tutorial picture, 640 x 480, and its file under the install's "tutorial" folder.
Picture demoTutorialPicture();
bool writeDemoTutorial(const std::string& dir, std::string* error);

}  // namespace datagen
