// The text manager: the journal's order and its 100 lines, the journal file in 8-bit and UTF-16
// form, skill change reports and the collapsing of spaces.
#include "text_fixture.h"

#include "data/filemanager.h"
#include "gfx/skill_names.h"

#include "support/files.h"
#include "support/test_env.h"

#include <cstring>
#include <filesystem>

namespace gumptest {
namespace {

using Journal = TextTest;

TEST_F(Journal, KeepsTheLast100LinesOldestFirst)
{
    startText();
    for (int i = 1; i <= 100; ++i) TextManager::AddJournalText(("line " + std::to_string(i)).c_str(), 0);
    ASSERT_EQ(TextManager::count(), 100);
    auto* window = new CTextGump(0, 0);
    CGumpManager::AddGump(window);
    window->setScrollLock(true);
    window->topEntry = TextManager::oldest();
    window->topOffset = 3;

    TextManager::AddJournalUnicode(u"line 101", 35);
    std::vector<std::string> lines = journal();
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines.front(), "line 2");
    EXPECT_EQ(lines.back(), "line 101");
    EXPECT_EQ(TextManager::newest()->kind, JournalEntry::Wide);
    EXPECT_EQ(TextManager::newest()->hue, 35);
    EXPECT_EQ(TextManager::newest()->height, kUnicodeLineHeight);
    EXPECT_EQ(TextManager::oldest()->height, kGlyphHeight) << "one line of font 9";
    EXPECT_EQ(TextManager::oldest()->older, nullptr);
    EXPECT_EQ(window->topEntry, TextManager::oldest()) << "the window that showed the oldest line goes on from the next";
    EXPECT_EQ(window->topOffset, 0);
}

class JournalFile : public TextTest {
public:
    std::string path;
    void SetUp() override
    {
        TextTest::SetUp();
        path = install.file("journal.txt");
        config().SaveJournal = true;
        config().JournalSaveFile = path;
    }
    void addLines()
    {
        TextManager::AddJournalText("hi", 0);
        TextManager::AddJournalUnicode(u"h\u00e9 there", 0);
    }
};

TEST_F(JournalFile, Writes8BitLines)
{
    startText();
    addLines();
    EXPECT_EQ(testkit::readTextFile(path), "hi\nh there\n") << "lines are flushed as they come; UTF-16 loses its non-ASCII units";
    TextManager::CloseJournalFile();
    TextManager::AddJournalText("next", 0);
    EXPECT_EQ(testkit::readTextFile(path), "hi\nh there\nnext\n") << "opened again, appending";
}

TEST_F(JournalFile, WritesUtf16LinesEndingInLineFeedThenReturn)
{
    config().JournalSaveUnicode = true;
    startText();
    addLines();
    std::vector<uint8_t> want = {'h', 0, 'i', 0, 0x0A, 0, 0x0D, 0};
    for (char16_t u : std::u16string(u"h\u00e9 there")) {
        want.push_back(static_cast<uint8_t>(u & 0xFF));
        want.push_back(static_cast<uint8_t>(u >> 8));
    }
    want.insert(want.end(), {0x0A, 0, 0x0D, 0});
    EXPECT_EQ(testkit::readBinaryFile(path), want);
}

TEST_F(JournalFile, NothingIsWrittenWhenSavingIsOffAndARelativeNameIsInTheConfigFolder)
{
    config().SaveJournal = false;
    startText();
    addLines();
    EXPECT_FALSE(testkit::fileExists(path));
    EXPECT_EQ(TextManager::journalFile(), nullptr);

    config().SaveJournal = true;
    config().JournalSaveFile = "my journal.txt";
    std::filesystem::create_directories(FileManager::getWritePath());
    TextManager::AddJournalText("kept", 0);
    EXPECT_EQ(testkit::readTextFile(std::string(FileManager::getWritePath()) + "my journal.txt"), "kept\n");
}

TEST_F(JournalFile, AFileThatCannotBeOpenedIsTriedAgainAtTheNextLine)
{
    config().JournalSaveFile = install.file("missing/folder/journal.txt");
    startText();
    TextManager::AddJournalText("lost", 0);
    EXPECT_EQ(TextManager::count(), 1) << "the journal itself keeps the line";
    std::filesystem::create_directories(install.file("missing/folder"));
    TextManager::AddJournalText("kept", 0);
    EXPECT_EQ(testkit::readTextFile(config().JournalSaveFile), "kept\n");
}

struct SkillCase {
    int diff;
    std::vector<std::pair<int32_t, int32_t>> changes;  // {old known value, new value}
    std::vector<std::string> reports;
};
void PrintTo(const SkillCase& c, std::ostream* os) { *os << c.changes.size() << " changes, diff " << c.diff; }

class SkillChange : public TextTest, public testing::WithParamInterface<SkillCase> {};

TEST_P(SkillChange, ReportsTheChangeOnceTheAccumulatedOneReachesTheDifference)
{
    const SkillCase& c = GetParam();
    config().SkillReportDiff = c.diff;
    skills.push_back({5, {1, 'T', 'a', 'i', 'l', 'o', 'r'}, 0});
    startText();
    LoadSkillNames();
    for (auto [was, now] : c.changes) {
        TextManager::SetKnownSkillValue(5, was);
        ShowSkillChange(5, now);
    }
    EXPECT_EQ(journal(), c.reports);
}

INSTANTIATE_TEST_SUITE_P(
    Changes, SkillChange,
    testing::Values(
        SkillCase{1, {{500, 501}}, {"Your skill in Tailor has increased by 0.1%.  It is now 50.1%."}},
        SkillCase{1, {{501, 500}}, {}},  // the accumulator is negative
        SkillCase{1, {{501, 501}}, {}},
        // A whole skill at once neither wraps nor flips the sign of the accumulator.
        SkillCase{1, {{0, 1000}}, {"Your skill in Tailor has increased by 100.0%.  It is now 100.0%."}},
        SkillCase{1, {{1000, 900}, {900, 1100}}, {"Your skill in Tailor has increased by 20.0%.  It is now 110.0%."}},
        // With a difference of 3 the third tenth reports, and the amount is that change's.
        SkillCase{3, {{500, 501}, {501, 502}, {502, 503}}, {"Your skill in Tailor has increased by 0.1%.  It is now 50.3%."}},
        // Only a difference of 0 or below lets a fall report; the amount is shown without its sign.
        SkillCase{-5, {{501, 500}}, {"Your skill in Tailor has decreased by 0.1%.  It is now 50.0%."}}));

TEST_F(Journal, SkillChangesOfUnknownSkillsAreIgnored)
{
    startText();
    ShowSkillChange(-1, 10);
    ShowSkillChange(kMaxSkills, 10);
    EXPECT_TRUE(journal().empty());
}

struct CollapseCase {
    const char* in;
    const char* out;
};

TEST(CollapseSpaces, ReplacesRunsOfSpacesByOne)
{
    const CollapseCase cases[] = {{"a   b", "a b"}, {" ", " "}, {"  ", " "}, {"", ""}, {"x", "x"},
                                  {"  lead and trail   ", " lead and trail "}, {"no runs", "no runs"}};
    for (const CollapseCase& c : cases) {
        char buffer[64];
        std::strcpy(buffer, c.in);
        CollapseSpaces(buffer);
        EXPECT_STREQ(buffer, c.out) << "'" << c.in << "'";
    }
}

TEST(UnicodeTextColour, IsColour30OfTheHueOrWhite)
{
    EXPECT_EQ(UnicodeTextColour(0), 0x7FFF);
    EXPECT_EQ(UnicodeTextColour(3001), 0x7FFF);
    EXPECT_EQ(UnicodeTextColourOfEntry(-1), 0x7FFF);
    EXPECT_EQ(UnicodeTextColourOfEntry(3000), 0x7FFF);
}

}  // namespace
}  // namespace gumptest
