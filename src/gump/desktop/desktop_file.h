// The desktop file's bytes: the record kinds, one record's fields, the field layout of each kind
// (one table that the reader and the writer share), the bounded reader and the writer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The record kinds, by their kind byte.
enum DesktopKind : uint8_t {
    DSK_PAPERDOLL = 0,
    DSK_STATUS = 1,
    DSK_TEXT = 2,
    DSK_CONTAINER = 3,
    DSK_SKILLS = 4,
    DSK_SPELLBOOK = 5,
    DSK_CLIENTCFG = 6,
    DSK_FIGHTINGSTYLE = 7,
    DSK_SPELLICON = 8,
    DSK_TEXTPOPUP = 9,
    DSK_CHAT = 10,
    DSK_WINDOW_OLD = 11,
    DSK_GMCHAT = 12,
    DSK_WEBPAGE = 13,
    DSK_MESSENGER = 14,
    DSK_RADAR = 15,
    DSK_WINDOW = 16,
};
constexpr int kDesktopKinds = 17;

// One record. Which fields a kind carries, and how wide each is in the file, is the kind's layout
// (desktopLayout); the others stay 0. Every field is kept at its file width, so a record read and
// written again gives the same bytes.
struct DesktopRecord {
    uint8_t kind = 0;
    int32_t x = 0;  // the window's x (16, 11: the game view's screen x)
    int32_t y = 0;
    int32_t minimized = 0;
    int32_t width = 0;   // 2, 4: the window's size; 10, 12-14: the remembered size; 11, 16: the play size
    int32_t height = 0;
    uint32_t serial = 0;  // 3: the container, 5: the spellbook
    uint8_t page = 0;     // 5: the open page
    uint8_t spell = 0;    // 8: the spell number
    int32_t layout[2] = {0, 0};  // 10: the chat window's two layout values, as written
    int32_t open = 0;            // 10, 12-14: the window was open
    uint8_t flag = 0;            // 15: 1 for the radar of number 5010; 16: the main window maximised
    int32_t windowLeft = 0;      // 11, 16: the main window's screen position
    int32_t windowTop = 0;

    bool operator==(const DesktopRecord& o) const;
};

// The fields of a record, in file order, with their widths.
enum class DesktopField : uint8_t {
    X, Y, Minimized8, Minimized32, Width16, Height16, Width32, Height32, Serial, Page, Spell,
    Layout0, Layout1, Open, Flag, WindowLeft, WindowTop,
};
struct DesktopLayout {
    const DesktopField* fields;
    int count;
    int bytes;  // after the kind byte
};
// The layout of a kind below kDesktopKinds.
const DesktopLayout& desktopLayout(uint8_t kind);
// The record's name ("DSK_TEXT"), or "unknown".
const char* desktopKindName(uint8_t kind);

struct DesktopFile {
    uint32_t playerSerial = 0;
    std::vector<DesktopRecord> records;
    int skippedBytes = 0;    // kind bytes of 17 and above, skipped one at a time
    bool truncated = false;  // the last record was cut short (the read ended before it)
};

// Reads a desktop file's bytes record by record: false when the bytes cannot hold the serial. A
// record cut short ends the read (reported with `name`); kind bytes of 17 and more are skipped.
bool ReadDesktopFile(const uint8_t* bytes, size_t length, DesktopFile& out, const char* name = "desktop");
// The bytes of the serial and then each record.
void AppendDesktopRecord(std::vector<uint8_t>& out, const DesktopRecord& record);
std::vector<uint8_t> WriteDesktopFile(const DesktopFile& file);
