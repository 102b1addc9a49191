// The demo install's gump art of the HTML windows and boxes: the boxes' two nine-piece frames
// (3000-3008 small, 3500-3508 large), the minimised window (4001, and 4000 with unread mail) and
// the windows' buttons (4002-4031). Their resize handle (2703), minimise (2710/2711) and close
// (2708/2709) buttons and the border strip (2700) whose height sizes the one-line fields are the
// chat window's (demo_chat.h), the frame (2600-2608) the control art's (demo_controls.h).
#pragma once

#include "datagen/art_writer.h"
#include "datagen/datafiles.h"

#include <cstdint>
#include <vector>

namespace datagen {

// The picture of an id of the list below (an empty picture for another id).
Picture demoHtmlGumpPicture(int32_t id);
std::vector<int32_t> demoHtmlGumpIds();
// Appends the art of every id not already in the list.
void addDemoHtmlArt(std::vector<Item>& gumps);

}  // namespace datagen
