// The key table: virtual keys, scan codes, names, key data and the characters keys type.
#include "platform/events.h"
#include "platform/keys.h"
#include "platform/text.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

TEST(Keys, NamesScanCodesAndVirtualKeysAgree)
{
    // Letters and digits use their ASCII codes as virtual keys, and the runs are consecutive: F1 +
    // 11 is F12.
    const struct {
        uint32_t key;
        const char* name;
        uint8_t scan;
        bool extended;
    } keys[] = {
        {vk::F1, "F1", 0x3B, false},       {vk::F10, "F10", 0x44, false},    {vk::F1 + 11, "F12", 0x58, false},
        {vk::Return, "Enter", 0x1C, false}, {vk::Tab, "Tab", 0x0F, false},    {vk::Escape, "Esc", 0x01, false},
        {vk::Prior, "Page Up", 0x49, true}, {vk::Delete, "Delete", 0x53, true}, {vk::Up, "Up", 0x48, true},
        {'A', "A", 0x1E, false},           {'0', "0", 0x0B, false},          {vk::Numpad0 + 7, "Num 7", 0x47, false},
        {vk::Control, "Ctrl", 0x1D, false}, {vk::Shift, "Shift", 0x2A, false}, {vk::Menu, "Alt", 0x38, false},
    };
    for (const auto& k : keys) {
        EXPECT_EQ(keyName(k.key), k.name);
        const KeyInfo* info = keyForVirtualKey(k.key);
        // An ASSERT, since the lines after it read through the pointer.
        ASSERT_TRUE(info) << k.name;
        EXPECT_EQ(info->scanCode, k.scan) << k.name;
        EXPECT_EQ(info->extended, k.extended) << k.name;
        // The key data holds a scan code and the extended bit but no virtual key, so the name has
        // to be found from those two. The bit matters: 0x48 is Up when extended, and the keypad's
        // 8 when not.
        EXPECT_EQ(keyNameOfKeyData(keyMessageParam(k.key, false, false, false)), k.name);
        EXPECT_EQ(virtualKeyFromName(k.name), k.key) << k.name;
    }
    EXPECT_EQ(keyName(0xFF), "");
}

TEST(Keys, ScanCodesTranslateAsTheSystemDoes)
{
    EXPECT_EQ(virtualKeyOfScanCode(0x3B), vk::F1);
    EXPECT_EQ(virtualKeyOfScanCode(0x1E), static_cast<uint32_t>('A'));
    EXPECT_EQ(virtualKeyOfScanCode(0x2A), vk::Shift);
    EXPECT_EQ(virtualKeyOfScanCode(0x36), vk::Shift);  // right shift is Shift too
    EXPECT_EQ(virtualKeyOfScanCode(0x48), vk::Up);     // the keypad's 8 without Num Lock
    EXPECT_EQ(virtualKeyOfScanCode(0x4F), vk::End);
    EXPECT_EQ(virtualKeyOfScanCode(0x37), 0x6Au);     // Num *
    EXPECT_EQ(virtualKeyOfScanCode(0x00), 0u);
    // A scan code without a key gives 0, as 0x00 does.
    EXPECT_EQ(virtualKeyOfScanCode(0x59), 0u);
}

TEST(Keys, NamesAreFoundWithoutCaseOrBlanks)
{
    EXPECT_EQ(virtualKeyFromName("pageup"), vk::Prior);
    EXPECT_EQ(virtualKeyFromName("PAGE DOWN"), vk::Next);
    EXPECT_EQ(virtualKeyFromName("num7"), vk::Numpad0 + 7);
    // Escape and Return are accepted as well as Esc and Enter, the names that keyName gives for
    // the same keys.
    EXPECT_EQ(virtualKeyFromName("escape"), vk::Escape);
    EXPECT_EQ(virtualKeyFromName("Return"), vk::Return);
    EXPECT_EQ(virtualKeyFromName("ctrl"), vk::Control);
    // A single letter is the letter's own key, not the start of a function key's name.
    EXPECT_EQ(virtualKeyFromName("f"), static_cast<uint32_t>('F'));
    EXPECT_EQ(virtualKeyFromName("nothing"), 0u);
    EXPECT_EQ(virtualKeyFromName(""), 0u);
}

TEST(Keys, KeyDataCarriesTheBitsWindowsSets)
{
    int64_t down = keyMessageParam(vk::Up, false, false, false);
    // The low 16 bits are the repeat count, 1 for a single press.
    EXPECT_EQ(down & 0xFFFF, 1);
    EXPECT_EQ((down >> 16) & 0xFF, 0x48);
    EXPECT_EQ((down >> 24) & 1, 1);  // extended
    // Bits 29 to 31 are Alt held, already down and being released; a first press without Alt has
    // none of them.
    EXPECT_EQ((down >> 29) & 7, 0);
    int64_t repeat = keyMessageParam('A', false, true, true);
    EXPECT_EQ((repeat >> 29) & 1, 1);  // Alt held
    EXPECT_EQ((repeat >> 30) & 1, 1);  // already down
    int64_t up = keyMessageParam('A', true, false, false);
    // A release sets bits 30 and 31 together, since a key that comes up was down before.
    EXPECT_EQ((up >> 30) & 3, 3);
}

TEST(Keys, SystemKeysAndTheCharactersKeysType)
{
    EXPECT_TRUE(isSystemKey('Z', ModAlt));
    EXPECT_TRUE(isSystemKey(vk::F10, 0));
    EXPECT_FALSE(isSystemKey('Z', ModAlt | ModCtrl));  // AltGr combinations are ordinary keys
    EXPECT_FALSE(isSystemKey('Z', ModCtrl));

    // The control column is 0 where a key gives no control character, while typed also covers
    // printable ones. Ctrl with a letter gives its place in the alphabet, so C is 3. Alt leaves
    // both at 0, even for Enter.
    const struct {
        uint32_t key;
        uint16_t mods;
        uint16_t control, typed;
    } cases[] = {
        {vk::Back, 0, 8, 8},        {vk::Tab, 0, 9, 9},          {vk::Return, 0, 13, 13},
        {vk::Escape, 0, 27, 27},    {'C', ModCtrl, 3, 3},        {'A', 0, 0, 'a'},
        {'A', ModShift, 0, 'A'},    {'2', ModShift, 0, '@'},     {vk::Space, 0, 0, ' '},
        {'A', ModAlt, 0, 0},        {vk::F1, 0, 0, 0},           {0xBF, ModShift, 0, '?'},
        {vk::Return, ModAlt, 0, 0}, {vk::Numpad0 + 3, 0, 0, '3'}, {vk::Back, ModCtrl, 0x7F, 0x7F},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(controlCharOfKey(c.key, c.mods), c.control) << keyName(c.key);
        EXPECT_EQ(typedCharOfKey(c.key, c.mods), c.typed) << keyName(c.key);
    }
}

TEST(Text, Utf8BecomesUtf16AndLatin1)
{
    // C3 A9 carries the bits of 0xE9, and the three bytes E2 82 AC those of 0x20AC; each becomes
    // one UTF-16 unit.
    EXPECT_EQ(utf8ToUtf16("a\xC3\xA9\xE2\x82\xAC"), (std::u16string{u'a', 0xE9, 0x20AC}));
    // The bytes stand for U+1F600. Less 0x10000 that is 0xF600, whose upper ten bits, 0x3D, are
    // added to 0xD800 and lower ten, 0x200, to 0xDC00.
    EXPECT_EQ(utf8ToUtf16("\xF0\x9F\x98\x80"), (std::u16string{0xD83D, 0xDE00}));  // a surrogate pair
    EXPECT_EQ(utf8ToUtf16("\xC3"), (std::u16string{0xFFFD}));                    // cut short
    // Each byte of a bad sequence gets its own replacement character, so two bytes give two here
    // and the surrogate's three give three.
    EXPECT_EQ(utf8ToUtf16("\xC0\xAF"), (std::u16string{0xFFFD, 0xFFFD}));        // overlong
    EXPECT_EQ(utf8ToUtf16("\xED\xA0\x80"), (std::u16string{0xFFFD, 0xFFFD, 0xFFFD}));  // a lone surrogate
    // The euro sign has no Latin-1 code, so its three bytes become a single question mark.
    EXPECT_EQ(utf8ToLatin1("caf\xC3\xA9 \xE2\x82\xAC"), "caf\xE9 ?");
    EXPECT_EQ(latin1ToUtf8("caf\xE9"), "caf\xC3\xA9");
    // The bytes sit at the edges of the ranges: up to 0x7F UTF-8 takes one byte, from 0x80 to 0xFF
    // two, and all four must come back unchanged.
    EXPECT_EQ(utf8ToLatin1(latin1ToUtf8(std::string("\x01\x7F\x80\xFF", 4))), std::string("\x01\x7F\x80\xFF", 4));
}

}  // namespace
