// Writers of the desktop and macro files: "keynames.txt" (one key name per line for the keyboard's
// set-1 scan codes 0-88), a desktop file (a little-endian player serial and records of a kind byte
// and fixed-width fields), and "macros.txt" (a header line per macro, its action lines, a '#' line).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// The English names of scan codes 0-88 of a PC keyboard (code 0 has the name "None").
std::vector<std::string> pcKeyNames();
std::string keyNamesText(const std::vector<std::string>& names);

// A desktop record written field by field. Kinds and their fields (after the kind byte):
// 0, 1, 6, 7 x, y (i32), minimised (u8); 2, 4 x, y, minimised, width, height (u16);
// 3 x, y, serial (u32), minimised; 5 x, y, minimised, page (u8), serial; 8 x, y, spell (u8);
// 9 x, y; 10 x, y, w, h, two layout values, minimised, open (all i32); 11 view x, view y, left,
// top, play width, play height (i32); 12-14 x, y, w, h, minimised, open (i32); 15 x, y, flag (u8);
// 16 as 11 plus maximised (u8).
struct DesktopEntry {
    uint8_t kind = 0;
    std::vector<int64_t> values;  // in the field order above
};
// Builds the bytes; false when an entry has the wrong number of values for its kind.
bool buildDesktop(uint32_t playerSerial, const std::vector<DesktopEntry>& entries, std::vector<uint8_t>& out);
// A sample desktop: a paperdoll, a status bar, the journal, a container and a bag inside it, the
// skills, a spellbook, the options window, a spell icon, the chat placement, the main window and
// the text popup.
std::vector<DesktopEntry> sampleDesktop();

// One macro of "macros.txt".
struct MacroEntry {
    std::string key;  // a name of keynames.txt
    bool ctrl = false, alt = false, shift = false;
    std::vector<std::string> actions;  // "Say hello", "Walk N", "Open Journal", "Delay 3"
};
std::string macrosText(const std::vector<MacroEntry>& macros, const char* lineEnd = "\n");
std::vector<MacroEntry> sampleMacros();
// The demo install's macros: the sample, and F9 opening the options window.
std::vector<MacroEntry> demoMacros();

}  // namespace datagen
