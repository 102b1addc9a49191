// The process-wide history of visited link targets, shared by every HTML document: a ring of 500
// texts, a count of additions and a current position. The layout colours a link whose target is in
// it as visited; the web page window walks it with its history button.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int kHTMLHistorySize = 500;

// Stores a copy of the target at index count mod 500 (replacing the text stored there once the ring
// is full), sets the position to count - 1 and then increments the count. A null target counts as
// empty.
void HTMLHistoryAdd(const char16_t* target);
int32_t HTMLHistoryCount();
// -1 until the first addition has moved it (the web page window sets it).
int32_t HTMLHistoryPosition();
void HTMLHistorySetPosition(int32_t position);
// The entry at index mod 500 (a negative index wraps round), or an empty text when none is there.
const std::u16string& HTMLHistoryEntry(int32_t index);
// True when one of the stored targets equals the text, ignoring the case of A-Z.
bool HTMLHistoryContains(const char16_t* target);
// Frees every entry: the count goes back to 0 and the position to -1 (application shutdown).
void HTMLHistoryClear();
