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

// The boxes shown so far in this process, oldest first (kept by both backends): the newest
// kMaxRecordedMessageBoxes of them, so that a long run that keeps showing boxes does not grow.
constexpr size_t kMaxRecordedMessageBoxes = 64;
std::vector<RecordedMessageBox> recordedMessageBoxes();
// Forgets the recorded boxes (tests that share a process).
void forgetRecordedMessageBoxes();

}  // namespace platform
