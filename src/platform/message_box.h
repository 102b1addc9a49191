// Modal message boxes. The text always goes to stderr as well, so a box is never lost.
#pragma once

#include <string>
#include <vector>

namespace platform {

enum class MessageBoxIcon { None, Information, Warning, Error };

void messageBox(const std::string& text, const std::string& caption, MessageBoxIcon icon = MessageBoxIcon::None);

struct RecordedMessageBox {
    std::string text;
    std::string caption;
    MessageBoxIcon icon;
};

// Every box shown so far in this process (kept by both backends).
std::vector<RecordedMessageBox> recordedMessageBoxes();

}  // namespace platform
