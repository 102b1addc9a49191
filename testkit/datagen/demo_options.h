// The demo install's options window: the layout text of its "options" language section (every tab
// with its heading, description and items, the macro and filter tabs' captions) and its gump art
// (tabs, buttons, item marks, the slider, the scroll bar, the macro and filter tabs' controls and
// the lists' pieces), labelled with text rasterised from the system's DejaVu fonts.
#pragma once

#include "datagen/art_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// The texts of the "options" section, line 0 the notice.
std::vector<std::u16string> demoOptionsLayout();

// The options window's gump art (ids the other demo art does not draw already).
std::vector<int32_t> demoOptionsGumpIds();
Picture demoOptionsGumpPicture(int32_t id);
void addDemoOptionsArt(std::vector<Item>& gumps);

}  // namespace datagen
