/*
 * Keeps a bounded in-memory list of text lines, mirrors each added line to an optional file, and
 * builds outgoing speech and skill messages. A new line is measured, linked at the newest end,
 * written to the file and only then shown to the open journal windows, so these redraw from a
 * finished list. The list, the prefix, the file handle and the skill tables are globals here,
 * shared by the static methods. Skill reports leave through AddSystemText, which makes an overhead
 * text without an owner.
 */
#include "gump/text/text_manager.h"

#include "appstate/app.h"
#include "base/report.h"
#include "base/unicode.h"
#include "config/config.h"
#include "data/filemanager.h"
#include "gfx/font_manager.h"
#include "gfx/hue.h"
#include "gfx/skill_names.h"
#include "gfx/unicode_font.h"
#include "gump/core/gump_manager.h"
#include "gump/text/bark_gump.h"
#include "gump/text/text_gump.h"
#include "net/builders.h"
#include "net/client_sock.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Checked first by both AddJournal methods, so while it is set a line reaches neither the list,
// the file nor the windows.
bool TextManager::suppressJournal = false;

namespace {

constexpr uint16_t kDefaultTextColour = 0x7FFF;

// Either both ends are null and count is 0, or both are set, with oldest->older and newest->newer
// null. append and dropOldest keep this together.
struct Journal {
    JournalEntry* oldest = nullptr;
    JournalEntry* newest = nullptr;
    int count = 0;
};

Journal g_journal;
BarkPrefix g_prefix;
std::FILE* g_journalFile = nullptr;
int32_t g_knownSkill[kMaxSkills] = {};
// Change in tenths of a percent summed since the last report, per skill; a report sets it back to
// 0.
int32_t g_skillAccumulator[kMaxSkills] = {};

// Unlike dropOldest this tells no window, so no journal window may go on using its topEntry
// afterwards.
void freeJournal()
{
    for (JournalEntry* e = g_journal.oldest; e;) {
        // Read before the delete, since the link lives in the entry being freed.
        JournalEntry* newer = e->newer;
        delete e;
        e = newer;
    }
    g_journal = Journal{};
}

// The oldest entry goes: windows that start at it continue from the next one.
void dropOldest()
{
    JournalEntry* old = g_journal.oldest;
    if (!old) return;
    // Windows are told while the entry is still alive and linked, because they need its newer link
    // to move on. After the delete their topEntry would dangle.
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (g->IsTextGump()) static_cast<CTextGump*>(g)->EntryLeaving(old);
    g_journal.oldest = old->newer;
    if (g_journal.oldest) g_journal.oldest->older = nullptr;
    else g_journal.newest = nullptr;
    --g_journal.count;
    delete old;
}

void append(JournalEntry* e)
{
    // Dropping comes before linking, so the count never passes kMaxJournal: at 100 it falls to 99,
    // then returns to 100.
    if (g_journal.count >= TextManager::kMaxJournal) dropOldest();
    e->older = g_journal.newest;
    if (g_journal.newest) g_journal.newest->newer = e;
    else g_journal.oldest = e;
    g_journal.newest = e;
    ++g_journal.count;
}

// A relative file name is taken from the user's config folder, where the client writes its files.
std::string journalPath(const std::string& name)
{
    if (!name.empty() && name[0] == '/') return name;
    return std::string(FileManager::getWritePath()) + name;
}

// The settings are read at each line, so switching SaveJournal off stops the writing at once,
// though the handle stays open. A changed file name takes effect only after CloseJournalFile, as
// an open handle is reused.
std::FILE* openJournalFile()
{
    const ClientConfig& c = config();
    if (!c.SaveJournal || c.JournalSaveFile.empty()) return nullptr;
    // A file that cannot be opened is tried again at the next line, without a report.
    if (!g_journalFile) g_journalFile = FileManager::openAbsolute(journalPath(c.JournalSaveFile).c_str(), "a+");
    return g_journalFile;
}

// UTF-16 lines are little-endian units ended by the units 0x000A and 0x000D, in this order.
void writeUnits(std::FILE* f, const std::vector<uint16_t>& units)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(units.size() * 2 + 4);
    // Bytes are split by hand, so the result does not depend on the machine's byte order: "A"
    // becomes 41 00 0A 00 0D 00.
    for (uint16_t u : units) {
        bytes.push_back(static_cast<uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<uint8_t>(u >> 8));
    }
    for (uint16_t u : {uint16_t{0x000A}, uint16_t{0x000D}}) {
        bytes.push_back(static_cast<uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<uint8_t>(u >> 8));
    }
    FileManager::write(bytes.data(), 1, bytes.size(), f);
}

// Every line is flushed at once, so that a crash loses none.
void writeJournalLine(const char* narrow, const char16_t* wide)
{
    std::FILE* f = openJournalFile();
    if (!f) return;
    if (config().JournalSaveUnicode) {
        std::vector<uint16_t> units;
        if (wide) {
            for (const char16_t* p = wide; *p; ++p) units.push_back(static_cast<uint16_t>(*p));
        } else {
            // The cast through uint8_t prevents sign extension: byte 0xE9 becomes unit 0x00E9, not
            // 0xFFE9 where char is signed.
            for (const char* p = narrow; *p; ++p) units.push_back(static_cast<uint8_t>(*p));
        }
        writeUnits(f, units);
    } else if (wide) {
        // One extra character leaves room for the terminating null; c_str() then ends the output
        // at the first null.
        std::string ascii(UnicodeStrLen(wide) + 1, '\0');
        UnicodeToAscii(ascii.data(), wide);
        std::fputs(ascii.c_str(), f);
        std::fputc('\n', f);
    } else {
        std::fputs(narrow ? narrow : "", f);
        std::fputc('\n', f);
    }
    std::fflush(f);
}

void updateJournalWindows()
{
    GumpCursor walk(CGumpManager::head());
    while (CGump* g = walk.take())
        if (g->IsTextGump()) static_cast<CTextGump*>(g)->JournalChanged();
}

}  // namespace

void TextManager::startup()
{
    ZQReport::debug("TextManager::startup: begin.\n");
    freeJournal();
    g_prefix = BarkPrefix{};
    suppressJournal = false;
    std::memset(g_knownSkill, 0, sizeof g_knownSkill);
    std::memset(g_skillAccumulator, 0, sizeof g_skillAccumulator);
}

void TextManager::shutdown()
{
    ZQReport::debug("TextManager::shutdown: begin.\n");
    // Nothing has to be saved from the entries first, as each line was written and flushed when it
    // was added.
    freeJournal();
    CloseJournalFile();
}

void TextManager::CloseJournalFile()
{
    if (!g_journalFile) return;
    FileManager::close(g_journalFile);
    g_journalFile = nullptr;
}

void TextManager::AddJournalText(const char* text, int hue)
{
    if (suppressJournal) return;
    if (!text) text = "";
    auto* e = new JournalEntry;
    e->text = text;
    e->hue = hue;
    e->kind = JournalEntry::Narrow;
    int width = 0;
    // Only height and baseline are kept; the width is discarded, since windows wrap the text to
    // their own width.
    FontManager::GetStringExtent(kJournalFont, text, &width, &e->height, &e->baseline);
    append(e);
    writeJournalLine(text, nullptr);
    updateJournalWindows();
}

void TextManager::AddJournalUnicode(const char16_t* text, int hue)
{
    if (suppressJournal) return;
    if (!text) text = u"";
    auto* e = new JournalEntry;
    e->wide = text;
    e->hue = hue;
    e->kind = JournalEntry::Wide;
    e->height = kUnicodeLineHeight;
    e->baseline = 0;
    append(e);
    writeJournalLine(nullptr, text);
    updateJournalWindows();
}

CGump* TextManager::AddSystemText(int hue, int font, const char* text)
{
    if (!FontManager::IsFontLoaded(font)) return nullptr;
    // Clears a prefix left by an earlier SetSpeakerPrefix or SetYouSeePrefix, so that it does not
    // land on a system line. When the font is not loaded, the prefix stays untouched.
    g_prefix.mode = BarkPrefix::kNone;
    return CBarkGump::Create(nullptr, text ? text : "", hue, font, nullptr, 0);
}

void TextManager::SendSpeech(const char* text, int length, int mode)
{
    if (!text) return;
    CApp& app = theApp();
    if (!app.CanSpeak()) {
        CApp::ShowSpamMessage();
        // Queued text is not charged here: the return comes before AddSpeechCost.
        CApp::QueueSpeech(text, length, mode);
        return;
    }
    std::string line = text;
    CollapseSpaces(line.data());
    // CollapseSpaces shortens the characters but not the string's size, so the size is cut to the
    // new terminator before the asterisks are added or the length is sent.
    line.resize(std::strlen(line.c_str()));
    if (mode == 2) line = "*" + line + "*";
    // Without a connection nothing is sent, yet the allowance is still charged below.
    if (CClientSock* sock = currentConnection()) {
        PacketStorage<kSpeechCap> message;
        BuildSpeech(message, line.c_str(), static_cast<uint32_t>(line.size()), static_cast<uint8_t>(mode));
        sock->SendPacket(message);
    }
    app.AddSpeechCost(length);  // the length passed in, before the collapsing
}

JournalEntry* TextManager::oldest() { return g_journal.oldest; }
JournalEntry* TextManager::newest() { return g_journal.newest; }
int TextManager::count() { return g_journal.count; }

BarkPrefix& TextManager::prefix() { return g_prefix; }

void TextManager::SetSpeakerPrefix(const char* name)
{
    g_prefix.mode = BarkPrefix::kSpeaker;
    // A null name still selects the speaker mode, with an empty name; longer names are cut to 29
    // characters.
    g_prefix.name = name ? std::string(name).substr(0, BarkPrefix::kMaxName) : std::string();
}

void TextManager::SetYouSeePrefix() { g_prefix.mode = BarkPrefix::kYouSee; }

int32_t TextManager::knownSkillValue(int skill) { return skill >= 0 && skill < kMaxSkills ? g_knownSkill[skill] : 0; }

void TextManager::SetKnownSkillValue(int skill, int32_t value)
{
    if (skill >= 0 && skill < kMaxSkills) g_knownSkill[skill] = value;
}

int32_t TextManager::skillAccumulator(int skill)
{
    return skill >= 0 && skill < kMaxSkills ? g_skillAccumulator[skill] : 0;
}

std::FILE* TextManager::journalFile() { return g_journalFile; }

// Works in place: out never overtakes in, so no unread character is overwritten. One leading or
// trailing space survives, so "  a  b" becomes " a b".
void CollapseSpaces(char* text)
{
    if (!text || !text[0] || !text[1]) return;
    char* out = text;
    for (const char* in = text; *in; ++in) {
        // Compares with the last character kept, not the last one read; out > text guards the look
        // back at the start.
        if (*in == ' ' && out > text && out[-1] == ' ') continue;
        *out++ = *in;
    }
    *out = 0;
}

void ShowSkillChange(int skill, int32_t newValue)
{
    if (skill < 0 || skill >= kMaxSkills) return;
    // The known value is only read here, so calling again before the caller stores the new one
    // would count the same change twice.
    int32_t d = newValue - g_knownSkill[skill];
    if (d == 0) return;
    // A full 32-bit sum: a change of many points at once can neither wrap nor flip its sign.
    int64_t sum = static_cast<int64_t>(g_skillAccumulator[skill]) + d;
    g_skillAccumulator[skill] = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, sum)));
    // With SkillReportDiff 5 and a known value of 500, 503 adds 3 and stays silent; once 503 is
    // stored, 506 brings the sum to 6 and reports 0.3%, now 50.6%. The sum then restarts at 0,
    // carrying no surplus over.
    if (g_skillAccumulator[skill] < config().SkillReportDiff) return;
    g_skillAccumulator[skill] = 0;
    const SkillNameTable& names = skillNames();
    // A skill inside the tables but beyond the loaded names is still reported, with an empty name.
    const char* name = skill < names.count ? names.names[skill] : "";
    char line[256];
    // The amount is this change's, as a magnitude: the verb gives its direction.
    double amount = (d < 0 ? -static_cast<double>(d) : static_cast<double>(d)) / 10.0;
    std::snprintf(line, sizeof line, "Your skill in %s has %s by %.1f%%.  It is now %.1f%%.", name,
                  d > 0 ? "increased" : "decreased", amount, newValue / 10.0);
    TextManager::AddSystemText(TextManager::kSkillHue, TextManager::kSkillFont, line);
}

uint16_t UnicodeTextColour(int hue)
{
    const uint16_t* colours = HueManager::HueColors(hue);
    // The ramp has 32 colours, so index 30 is the last but one.
    return colours ? colours[30] : kDefaultTextColour;
}

uint16_t UnicodeTextColourOfEntry(int index)
{
    const HueEntry* e = HueManager::GetHueEntry(index);
    return e ? e->colors[30] : kDefaultTextColour;
}
