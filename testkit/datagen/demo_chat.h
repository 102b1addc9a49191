// The demo install's chat: the texts of its "chat" language section (menus, dialogs, the system
// and user lines, the slash commands) and the chat window's gump art (border strips, the resize
// handle, the close, minimise and OK buttons, the minimised picture and its alert).
#pragma once

#include "datagen/art_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// The texts of the "chat" section, by number (106 of them).
std::vector<std::u16string> demoChatTexts();

std::vector<int32_t> demoChatGumpIds();
Picture demoChatGumpPicture(int32_t id);
void addDemoChatArt(std::vector<Item>& gumps);

}  // namespace datagen
