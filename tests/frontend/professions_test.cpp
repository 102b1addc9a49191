// "prof.txt" read into records (quoted names, the children's separators, CR LF, the rule that a
// line holding "End" closes its block, skill names the table does not know, parents), the slider
// groups' rebalancing, and the rule that only three different skills of the table leave the screen.
#include "frontend/new_character.h"
#include "frontend/professions.h"

#include "datagen/demo_creation.h"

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
        "TrueName \"Endurance Weaver\"\n"   // holds "End": the block closes here
        "Desc 7\n"
        "End\n"
        "Stat Str 5\n"                       // outside any block
        "End\n"                              // closes nothing
        "Begin\n"
        "Name smith\n"                       // a second record of the name: not the parent's choice
        "End\n";
    const std::vector<ProfessionRecord> r = ParseProfessions(text);
    ASSERT_EQ(r.size(), 4u);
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
    EXPECT_EQ(r[3].parent, -1) << "the first record of a child name gets the parent";

    EXPECT_EQ(r[2].name, "Weaver");
    EXPECT_TRUE(r[2].trueName.empty()) << "the TrueName line ended the block";
    EXPECT_EQ(r[2].desc, 0);
    EXPECT_EQ(r[2].parent, 0);

    // Names keep 127 characters; a line of more than 254 is read in pieces.
    const std::string longName(300, 'n');
    const std::vector<ProfessionRecord> cut = ParseProfessions("Begin\nName " + longName + "\nEnd\n");
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].name, std::string(127, 'n'));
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
