// Keys as the window procedure and the macros know them: Windows virtual-key codes, keyboard scan
// codes (PC set 1), English key names, the key message parameter, and the characters keys type.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The virtual-key codes the client refers to by name. Letters and digits are their upper-case
// ASCII codes ('A' = 0x41, '0' = 0x30).
namespace vk {
constexpr uint32_t Back = 0x08;
constexpr uint32_t Tab = 0x09;
constexpr uint32_t Return = 0x0D;
constexpr uint32_t Shift = 0x10;
constexpr uint32_t Control = 0x11;
constexpr uint32_t Menu = 0x12;  // Alt
constexpr uint32_t Pause = 0x13;
constexpr uint32_t Capital = 0x14;
constexpr uint32_t Escape = 0x1B;
constexpr uint32_t Space = 0x20;
constexpr uint32_t Prior = 0x21;  // Page Up
constexpr uint32_t Next = 0x22;   // Page Down
constexpr uint32_t End = 0x23;
constexpr uint32_t Home = 0x24;
constexpr uint32_t Left = 0x25;
constexpr uint32_t Up = 0x26;
constexpr uint32_t Right = 0x27;
constexpr uint32_t Down = 0x28;
constexpr uint32_t Snapshot = 0x2C;
constexpr uint32_t Insert = 0x2D;
constexpr uint32_t Delete = 0x2E;
constexpr uint32_t Numpad0 = 0x60;
constexpr uint32_t F1 = 0x70;
constexpr uint32_t F10 = 0x79;
constexpr uint32_t F24 = 0x87;
constexpr uint32_t NumLock = 0x90;
constexpr uint32_t Scroll = 0x91;
}  // namespace vk

// One key of the table: its virtual key, its set-1 scan code (with the E0 prefix flag) and name.
struct KeyInfo {
    uint32_t virtualKey;
    uint8_t scanCode;
    bool extended;
    const char* name;
};

// The key of a virtual-key code; null for a code no key of the table makes.
const KeyInfo* keyForVirtualKey(uint32_t virtualKey);

// The English name of a key ("F1", "Enter", "Page Up", "Num 7"); empty for an unknown code.
std::string keyName(uint32_t virtualKey);

// The name of a key by scan code, as a key message parameter names it (bits 16-23 the scan code,
// bit 24 the extended flag): what "macros.txt" is written with. Empty when no key has the code.
std::string keyNameOfKeyData(int64_t keyData);

// The virtual key of a non-extended scan code (0-88 on a PC keyboard); 0 when there is none.
uint32_t virtualKeyOfScanCode(uint32_t scanCode);

// A key by its name, ignoring case and blanks ("pageup", "Page Up", "num7"); a few common aliases
// are taken too ("Escape", "Return", "Ctrl", "PgUp", "Del"). 0 for an unknown name.
uint32_t virtualKeyFromName(const std::string& name);

// The key message parameter Windows builds: repeat count 1, the scan code and extended flag,
// bit 29 while Alt is held, bit 30 when the key was already down, bit 31 on release.
int64_t keyMessageParam(uint32_t virtualKey, bool released, bool repeat, bool altHeld);
// The same for the physical key that was pressed (null: no scan code).
int64_t keyMessageParam(const KeyInfo* key, bool released, bool repeat, bool altHeld);

// True when a key-down with these modifiers is a system key (Alt held without Ctrl, or F10).
bool isSystemKey(uint32_t virtualKey, uint16_t modifiers);

// The control character that translating a key-down produces (Backspace 8, Tab 9, Enter 13,
// Escape 27, Ctrl+letter 1-26); 0 when the key types no control character.
uint16_t controlCharOfKey(uint32_t virtualKey, uint16_t modifiers);

// The character a key types on a US layout (letters, digits, space and punctuation, and the control
// characters above); 0 for keys that type nothing. Used to replay scripted key presses.
uint16_t typedCharOfKey(uint32_t virtualKey, uint16_t modifiers);

}  // namespace platform
