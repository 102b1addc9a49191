// "prof.txt" read into records (quoted names, the children's separators, CR LF, the rule that every
// line holding "End" appends the current record, key lines outside a block, the bounds, skill names
// the table does not know, parents), the slider
// groups' rebalancing, and the rule that only three different skills of the table leave the screen.
#include "frontend/new_character.h"
#include "frontend/professions.h"

#include "datagen/demo_creation.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "zq_test_paths.h"

#include <fstream>

#include <gtest/gtest.h>

namespace {

TEST(ProfessionFile, RecordsAsTheFileDescribesThem)
{
    const std::string text =
        "Begin\r\n"
        "  Name \"Crafter\"\r\n"
        "  TrueName \"The Crafter\"\r\n"
        "  Desc 4\r\n"
        "  TopLevel TRUE\r\n"
        "  Gump 5571\r\n"
        "  Type category\r\n"
        "  Children \"Smith\", Weaver.\"Ghost\"\r\n"
        "End\r\n"
        "Begin\n"
        "Name Smith\n"
        "Skill anatomy 50\n"
        "Skill Juggling 30\n"
        "Skill Camping\n"
        "Stat Str 35\n"
        "Stat dex 20\n"
        "Stat Luck 99\n"
        "Unknown key\n"
        "End\n"
        "Begin\n"
        "Name Weaver\n"
        "TrueName \"Endurance Weaver\"\n"   // holds "End": the record is appended here
        "Desc 7\n"                           // and goes on being filled
        "End\n"                              // appended again
        "Stat Str 5\n"                       // outside any block: still the current record's
        "End\n"                              // and again
        "Begin\n"
        "Name smith\n"                       // a second record of the name: not the parent's choice
        "End\n";
    const std::vector<ProfessionRecord> r = ParseProfessions(text);
    ASSERT_EQ(r.size(), 6u);
    EXPECT_EQ(r[0].name, "Crafter");
    EXPECT_EQ(r[0].trueName, "The Crafter");
    EXPECT_EQ(r[0].desc, 4);
    EXPECT_EQ(r[0].topLevel, 1);
    EXPECT_EQ(r[0].gump, 5571);
    EXPECT_EQ(r[0].type, 1);
    EXPECT_EQ(r[0].children, (std::vector<std::string>{"Smith", "Weaver", "Ghost"}));
    EXPECT_EQ(r[0].parent, -1);

    EXPECT_EQ(r[1].name, "Smith");
    ASSERT_EQ(r[1].skills.size(), 3u);
    EXPECT_EQ(r[1].skills[0].skill, 1);
    EXPECT_EQ(r[1].skills[0].value, 50);
    EXPECT_EQ(r[1].skills[1].skill, -1) << "a name the table does not know";
    EXPECT_EQ(r[1].skills[1].value, 30);
    EXPECT_EQ(r[1].skills[2].skill, 10);
    EXPECT_EQ(r[1].skills[2].value, 0);
    EXPECT_EQ(r[1].str, 35);
    EXPECT_EQ(r[1].dex, 20);
    EXPECT_EQ(r[1].intel, 0);
    EXPECT_EQ(r[1].parent, 0);
    EXPECT_EQ(r[5].name, "smith");
    EXPECT_EQ(r[5].parent, -1) << "the first record of a child name gets the parent";

    EXPECT_EQ(r[2].name, "Weaver");
    EXPECT_TRUE(r[2].trueName.empty()) << "the TrueName line appended the record before its own text";
    EXPECT_EQ(r[2].desc, 0);
    EXPECT_EQ(r[2].parent, 0);
    EXPECT_EQ(r[3].name, "Weaver") << "the next End appends the same record, filled further";
    EXPECT_EQ(r[3].desc, 7);
    EXPECT_EQ(r[3].str, 0);
    EXPECT_EQ(r[3].parent, -1);
    EXPECT_EQ(r[4].desc, 7);
    EXPECT_EQ(r[4].str, 5) << "a key line outside a block fills the current record";

    // Names keep 127 characters; a line of more than 254 is read in pieces.
    const std::string longName(300, 'n');
    const std::vector<ProfessionRecord> cut = ParseProfessions("Begin\nName " + longName + "\nEnd\n");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].name, std::string(127, 'n'));
}

// Every End appends the current record, and key lines count inside a block or not.
TEST(ProfessionFile, EveryEndAppendsTheCurrentRecord)
{
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"", {}},
        {"Begin\nName A\n", {}},                                  // no End: nothing appended
        {"Name Drifter\nTopLevel true\nEnd\n", {"Drifter"}},       // keys before any Begin
        {"Begin\nName A\nEnd\nEnd\n", {"A", "A"}},                  // a stray End appends again
        {"Begin\nName A\nEnd\nName B\nEnd\n", {"A", "B"}},         // a key after End renames the current one
        {"Begin\nName A\nEnd\nBegin\nEnd\n", {"A", ""}},           // Begin starts an empty one
        {"Begin\nName A\nSkill Magery 30\nEnd\nSkill Tactics 20\nEnd\n", {"A", "A"}},
    };
    for (const Case& c : cases) {
        const std::vector<ProfessionRecord> r = ParseProfessions(c.text);
        std::vector<std::string> names;
        for (const ProfessionRecord& p : r) names.push_back(p.name);
        EXPECT_EQ(names, c.names) << c.text;
    }
    const std::vector<ProfessionRecord> drifter = ParseProfessions("Name Drifter\nTopLevel true\nEnd\n");
    ASSERT_EQ(drifter.size(), 1u);
    EXPECT_EQ(drifter[0].topLevel, 1);
    const std::vector<ProfessionRecord> skills =
        ParseProfessions("Begin\nName A\nSkill Magery 30\nEnd\nSkill Tactics 20\nEnd\n");
    ASSERT_EQ(skills.size(), 2u);
    EXPECT_EQ(skills[0].skills.size(), 1u);
    ASSERT_EQ(skills[1].skills.size(), 2u);
    EXPECT_EQ(skills[1].skills[1].skill, 27);
    EXPECT_EQ(skills[1].skills[1].value, 20);
}

// What a file can make is bounded: a flood of End lines appends at most 1000 records, and a record
// keeps at most 100 children and 100 skills, however many lines name them.
TEST(ProfessionFile, RecordsChildrenAndSkillsAreBounded)
{
    std::string text = "Begin\nName A\n";
    for (int i = 0; i < 150; ++i) text += "Skill Magery " + std::to_string(i) + "\n";
    for (int i = 0; i < 30; ++i) text += "Children a, b, c, d, e\n";
    for (int i = 0; i < 1500; ++i) text += "End\n";
    const std::vector<ProfessionRecord> r = ParseProfessions(text);
    ASSERT_EQ(r.size(), static_cast<size_t>(kProfessionMaxRecords));
    EXPECT_EQ(r.back().name, "A");
    EXPECT_EQ(r[0].skills.size(), static_cast<size_t>(kProfessionMaxListEntries));
    EXPECT_EQ(r[0].skills.back().value, kProfessionMaxListEntries - 1) << "the first ones are kept";
    EXPECT_EQ(r[0].children.size(), static_cast<size_t>(kProfessionMaxListEntries));
}

// The generator writes lines after a block's End; `zq-inspect professions` shows the file as the
// screen reads it: the record appended again by the stray End, filled further, marked as a repeat.
TEST(ProfessionFile, InspectShowsARecordAppendedAgain)
{
    datagen::ProfessionBlock smith;
    smith.name = "Smith";
    smith.desc = 3;
    smith.topLevel = true;
    smith.skills = {{"Blacksmith", 50}};
    smith.after = {"\tDesc\t9", "End"};
    datagen::ProfessionBlock scholar;
    scholar.name = "Scholar";
    const std::string text = datagen::professionText({smith, scholar});
    testkit::TempDir dir{"zq-prof-inspect"};
    const std::string file = dir.file("prof.txt");
    std::ofstream(file, std::ios::binary) << text;
    const std::vector<ProfessionRecord> r = ParseProfessions(text);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[1].name, "Smith");
    EXPECT_EQ(r[1].desc, 9);
    testkit::ProcessResult out = testkit::runProcess({ZQ_INSPECT_BINARY, "professions", file});
    ASSERT_TRUE(out.exited) << out.err;
    ASSERT_EQ(out.exitCode, 0) << out.out << out.err;
    EXPECT_NE(out.out.find("3 records\n"), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("0 \"Smith\" (\"\") profession, top level desc 3 "), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("1 \"Smith\" (\"\") profession, top level desc 9 "), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("  again: the name of record 0\n"), std::string::npos) << out.out;
    EXPECT_NE(out.out.find("2 \"Scholar\""), std::string::npos) << out.out;
}

TEST(ProfessionFile, TheDemoFileLinksItsTree)
{
    const std::vector<ProfessionRecord> r = ParseProfessions(datagen::professionText(datagen::demoProfessions()));
    ASSERT_EQ(r.size(), 4u);
    EXPECT_EQ(r[1].parent, 0);
    EXPECT_EQ(r[2].parent, 0);
    EXPECT_EQ(r[3].parent, -1);
    for (const ProfessionRecord& p : r) {
        if (p.type) continue;
        ASSERT_EQ(p.skills.size(), 3u) << p.name;
        EXPECT_EQ(p.str + p.dex + p.intel, 65) << p.name;
        EXPECT_EQ(p.skills[0].value + p.skills[1].value + p.skills[2].value, 100) << p.name;
        const int32_t skills[3] = {p.skills[0].skill, p.skills[1].skill, p.skills[2].skill};
        EXPECT_TRUE(ThreeDistinctSkills(skills)) << p.name;
    }
}

TEST(SliderGroups, RebalanceKeepsTheSum)
{
    struct Case {
        int32_t before[3];
        int moved;
        int32_t to;
        int32_t target, lo, hi;
        int32_t after[3];
    };
    const Case cases[] = {
        {{44, 11, 10}, 0, 10, 65, 10, 45, {10, 28, 27}},
        {{44, 11, 10}, 0, 11, 65, 10, 45, {11, 27, 27}},  // the second of the other two takes the odd unit
        {{50, 50, 0}, 0, 0, 100, 0, 50, {0, 50, 50}},
        {{50, 50, 0}, 2, 40, 100, 0, 50, {30, 30, 40}},
        {{10, 10, 45}, 1, 45, 65, 10, 45, {10, 45, 10}},  // the others pushed to their lower ends
        {{45, 10, 10}, 0, 10, 65, 10, 45, {10, 27, 28}},
    };
    for (const Case& c : cases) {
        int32_t v[3] = {c.before[0], c.before[1], c.before[2]};
        v[c.moved] = c.to;
        RebalanceSliders(v, c.moved, c.target, c.target, c.lo, c.hi);
        EXPECT_EQ(std::vector<int32_t>(v, v + 3), std::vector<int32_t>(c.after, c.after + 3))
            << c.before[0] << " " << c.before[1] << " " << c.before[2] << ", slider " << c.moved << " to " << c.to;
        EXPECT_EQ(v[0] + v[1] + v[2], c.target);
    }
}

TEST(SliderGroups, OnlyThreeDifferentSkillsOfTheTableLeave)
{
    struct Case {
        int32_t skills[3];
        bool ok;
    };
    const Case cases[] = {
        {{1, 2, 3}, true},  {{0, 48, 47}, true}, {{1, 1, 2}, false},  {{3, 2, 3}, false},
        {{5, 5, 5}, false}, {{-1, 2, 3}, false}, {{1, 2, 49}, false}, {{1, 255, 3}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ThreeDistinctSkills(c.skills), c.ok) << c.skills[0] << " " << c.skills[1] << " " << c.skills[2];
    EXPECT_FALSE(IsStartingSkillAllowedName("Stealth"));
    EXPECT_FALSE(IsStartingSkillAllowedName("REMOVE TRAP"));
    EXPECT_FALSE(IsStartingSkillAllowedName("necromancy"));
    EXPECT_TRUE(IsStartingSkillAllowedName("Stealthy"));
}

}  // namespace
