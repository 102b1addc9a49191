/*
 * Reads skill data, character profiles and tips from the server and shows them in windows.
 * HandleSkills branches on the first byte: names and single changes go to helpers, and other kinds
 * are read as a list of records. A kind 0 list replaces the values in the shared skillTables() and
 * updates the main window, while a kind 1 list goes only to a new window of its own; the records
 * of other kinds are stored nowhere. Before a list, profile or tip window is made, MakeRoomForGump
 * limits how many of that sort stay open.
 */
#include "messages/skill_messages.h"

#include "base/report.h"
#include "config/config.h"
#include "config/config_file.h"
#include "ingame/profile_gump.h"
#include "ingame/tips_gump.h"
#include "messages/handler_support.h"
#include "gump/core/gump_bounds.h"
#include "gump/core/gump_manager.h"
#include "gump/text/text_manager.h"
#include "ingame/skill_gump.h"
#include "ingame/skill_tables.h"
#include "messages/message_reader.h"
#include "net/message_catalogue.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kNames = 254, kOneSkill = 255, kFullList = 0, kOwnWindowList = 1;

// Each list of kind 1 opens a window of its own; the server can send them without end, so only the
// last few stay open.
constexpr int kMostListWindows = 3;
// Tips and notices open a window each: the last few stay.
constexpr int kMostTipWindows = 3;
// One profile window per character; windows of that many characters at most.
constexpr int kMostProfileWindows = 4;

// Replaces the names table as far as the message goes. The reader comes in already past the kind
// byte.
void readNames(MessageReader& r)
{
    SkillTables& t = skillTables();
    const uint16_t count = r.u16();
    int kept = 0;
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        const uint8_t flag = r.u8();
        const uint8_t n = r.u8();
        // All n bytes are consumed even when fewer characters are kept, so the next record lines
        // up.
        std::string name = r.text(n, kSkillNameChars);
        if (!r.ok()) break;
        // Surplus records are still read, so the check for a cut list covers the whole message.
        // With 60 names, kept stays at 50.
        if (i >= static_cast<uint32_t>(kSkillSlots)) continue;  // the tables hold 50 skills
        t.flags[i] = flag;
        // Zeroing first removes the tail of a longer earlier name; memcpy adds no terminator of
        // its own.
        std::memset(t.names[i], 0, sizeof t.names[i]);
        std::memcpy(t.names[i], name.data(), name.size());
        kept = static_cast<int>(i) + 1;
    }
    if (!r.ok()) ZQReport::error("HandleSkills: the names list is cut short after %d names.\n", kept);
    if (count > kSkillSlots) ZQReport::error("HandleSkills: %u names; the tables hold %d.\n", count, kSkillSlots);
    t.count = kept;
    // Slots past the new list are blanked: after 48 names, slots 48 and 49 lose their old ones.
    for (int i = kept; i < kSkillSlots; ++i) t.names[i][0] = 0, t.flags[i] = 0;
    // Takes no arguments, so names and count must be final before it runs, and the redraw comes
    // after it.
    SortSkillNames();
    if (CSkillGump* g = mainSkillGump()) g->RedrawList();
}

void readOneSkill(MessageReader& r)
{
    // Counted from 0 here, while the records of a list count from 1.
    const uint16_t skill = r.u16();
    const uint16_t value = r.u16();
    const uint16_t base = r.u16();
    const uint8_t lock = r.u8();
    if (!r.ok()) {
        ZQReport::error("HandleSkills: a skill change of %u bytes is too short.\n", r.length());
        return;
    }
    if (skill >= kSkillSlots) {
        ZQReport::error("HandleSkills: skill %u is outside the table (0-%d); the change is dropped.\n", skill,
                        kSkillSlots - 1);
        return;
    }
    // At this point the table still holds the old value; moving the call below the store would
    // change what it can find there.
    ShowSkillChange(skill, value);
    TextManager::SetKnownSkillValue(skill, value);
    SkillTables& t = skillTables();
    t.value[skill] = value;
    t.base[skill] = base;
    t.lock[skill] = lock;
    if (CSkillGump* g = mainSkillGump()) {
        g->SetSkill(skill, value, base, lock);
        g->RedrawList();
    }
}

// Returns the one main skill window, raised and restored if it exists, otherwise newly made and
// registered, so the result is never null.
CSkillGump* openMainWindow()
{
    CSkillGump* g = mainSkillGump();
    if (g) {
        g->BringToFront(false);
        if (g->minimized) g->Restore();
        return g;
    }
    g = new CSkillGump(100, 100);
    setMainSkillGump(g);
    CGumpManager::AddGump(g);
    return g;
}

}  // namespace

void HandleSkills(const PacketView& message)
{
    MessageReader r(message);
    const uint8_t kind = r.u8();
    if (!r.ok()) {
        ZQReport::error("HandleSkills: a message without its kind.\n");
        return;
    }
    if (kind == kNames) return readNames(r);
    if (kind == kOneSkill) return readOneSkill(r);

    // Done before the records are read, so that a window opened now receives them through SetSkill
    // below.
    if (IsSkillGumpPending()) {
        openMainWindow();
        SetSkillGumpPending(false);
    }
    SkillTables& t = skillTables();
    CSkillGump* own = nullptr;
    if (kind == kOwnWindowList) {
        // The main window is left out of the test, so it is neither counted nor closed to make
        // room.
        MakeRoomForGump([](const CGump& g) { return g.IsSkillGump() && &g != mainSkillGump(); }, kMostListWindows,
                        "HandleSkills: skill list windows");
        own = new CSkillGump(100, 100);
        CGumpManager::AddGump(own);
        // Skills the list does not mention then show 0.
        for (int i = 0; i < kSkillSlots; ++i) own->SetSkill(i, 0, 0, 0);
        own->SetOwnValuesFlag(true);
    }
    if (kind == kFullList) {
        // A full list starts from zero, so a skill without a record does not keep its old value in
        // the tables.
        std::fill(std::begin(t.value), std::end(t.value), uint16_t{0});
        std::fill(std::begin(t.base), std::end(t.base), uint16_t{0});
        std::fill(std::begin(t.lock), std::end(t.lock), uint8_t{0});
    }
    int bad = 0;
    // The list ends after kSkillSlots records, at the end of the body or at number 0. A single
    // leftover byte fails the read of the number and ends it too, without a report.
    for (int n = 0; n < kSkillSlots && r.remaining() > 0; ++n) {
        const uint16_t number = r.u16();
        if (!r.ok() || number == 0) break;
        const uint16_t value = r.u16();
        const uint16_t base = r.u16();
        const uint8_t lock = r.u8();
        if (!r.ok()) {
            ZQReport::error("HandleSkills: the list's record %d is cut short.\n", n + 1);
            break;
        }
        // The record was read whole before this test, so skipping it leaves the next one aligned.
        // Number 0 has already ended the loop.
        if (number > kSkillSlots) {
            ++bad;
            continue;
        }
        // Record number 1 is slot 0, and number 50 is slot 49.
        const int s = number - 1;
        if (kind == kFullList) {
            t.value[s] = value;
            t.base[s] = base;
            t.lock[s] = lock;
            TextManager::SetKnownSkillValue(s, value);
            if (CSkillGump* g = mainSkillGump()) {
                g->SetOwnValuesFlag(true);
                g->SetSkill(s, value, base, lock);
            }
        } else if (own) {
            own->SetSkill(s, value, base, lock);
        }
    }
    if (bad) ZQReport::error("HandleSkills: %d records name skills outside 1-%d; they are dropped.\n", bad, kSkillSlots);
    if (CSkillGump* g = mainSkillGump()) g->RedrawList();
    if (own) own->RedrawList();
}

namespace {

// 8-bit text up to its 0 or the message's end, at most `keep` characters kept.
std::string readNarrow(MessageReader& r, size_t keep)
{
    std::string s;
    while (r.remaining() > 0) {
        const uint8_t c = r.u8();
        if (c == 0) break;
        // Characters beyond keep are read and dropped, so the field after this one starts at the
        // right byte.
        if (s.size() < keep) s.push_back(static_cast<char>(c));
    }
    return s;
}

// Big-endian UTF-16 up to unit 0 or the message's end (an odd last byte is dropped).
std::u16string readWide(MessageReader& r, size_t keep)
{
    std::u16string s;
    // Checking the remainder before each read means a text without its zero ends quietly and does
    // not mark the reader failed.
    while (r.remaining() >= 2) {
        const uint16_t u = r.u16();
        if (u == 0) break;
        if (s.size() < keep) s.push_back(static_cast<char16_t>(u));
    }
    return s;
}

}  // namespace

void HandleProfileReply(const PacketView& message)
{
    MessageReader r(message);
    const uint32_t serial = r.u32();
    if (!r.ok()) {
        ZQReport::error("HandleProfileReply: a profile without its serial.\n");
        return;
    }
    const std::string title = readNarrow(r, CProfileGump::kMaxUnits);
    const std::u16string header = readWide(r, CProfileGump::kMaxUnits);
    const std::u16string biography = readWide(r, CProfileGump::kMaxUnits);
    if (CProfileGump::Find(serial)) return;  // the open window keeps what it shows
    MakeRoomForGump([](const CGump& g) { return g.IsProfileGump(); }, kMostProfileWindows,
                    "HandleProfileReply: profile windows");
    new CProfileGump(title, header, biography, IsPlayerSerial(serial), serial);
}

void HandleTipText(const PacketView& message)
{
    MessageReader r(message);
    const uint8_t kind = r.u8();
    const uint32_t number = r.u32();
    const uint16_t declared = r.u16();
    if (!r.ok()) {
        ZQReport::error("HandleTipText: a text of %u bytes is too short for its header.\n", r.length());
        return;
    }
    uint32_t length = declared;
    if (length > r.remaining()) {
        ZQReport::error("HandleTipText: the text claims %u bytes, the message holds %u.\n", declared, r.remaining());
        // Without this cut, text() would fail and return nothing: a claim of 100 bytes with 60
        // present yields those 60.
        length = r.remaining();
    }
    const std::string text = r.text(length);
    ClientConfig& c = config();
    // Both sides are widened to 64 bits because number is unsigned and CurrentVer signed. Compared
    // as unsigned, a CurrentVer of -1 would be the largest value and every notice would count as
    // seen.
    if (kind == 1 && static_cast<int64_t>(number) <= static_cast<int64_t>(c.CurrentVer)) return;  // seen already
    // A text of 0 or 1 bytes gives a window without lines.
    std::vector<std::string> lines = length > 1 ? BreakTipLines(text) : std::vector<std::string>{};
    MakeRoomForGump([](const CGump& g) { return dynamic_cast<const CTipsGump*>(&g) != nullptr; }, kMostTipWindows,
                    "HandleTipText: tip and notice windows");
    CGumpManager::AddGump(new CTipsGump(std::move(lines), kind == 0));
    // The number is written at the next frame step: a server that sends tips without end rewrites
    // the file once a frame at most.
    const std::string value = std::to_string(static_cast<int32_t>(number));
    // Kind 0 is remembered without being compared first, so a repeated tip is shown again. Kinds
    // other than 0 and 1 are shown but not remembered.
    if (kind == 0) {
        c.LastTip = static_cast<int32_t>(number);
        saveConfigDirectiveSoon("LastTip", value.c_str());
    } else if (kind == 1) {
        c.CurrentVer = static_cast<int32_t>(number);
        saveConfigDirectiveSoon("CurrentVer", value.c_str());
    }
}

void InstallSkillMessageHandlers()
{
    installPacketHandler(0x3A, HandleSkills);
    installPacketHandler(0xB8, HandleProfileReply);
    installPacketHandler(0xA6, HandleTipText);
}
