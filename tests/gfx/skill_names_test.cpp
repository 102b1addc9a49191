// The skill name table: slots by item number (a missing item leaves its slot empty), names cut to
// 79 bytes, flags, the alphabetical order, and the patch file's skill items.
#include "gfx/skill_names.h"

#include "gfx_fixture.h"

#include <cstring>
#include <filesystem>
#include <string>

namespace {

using gfxtest::GfxDataTest;

std::vector<uint8_t> skillItem(uint8_t flags, const std::string& name)
{
    std::vector<uint8_t> bytes(name.size() + 1);
    bytes[0] = flags;
    for (size_t i = 0; i < name.size(); ++i) bytes[i + 1] = static_cast<uint8_t>(name[i]);
    return bytes;
}

class SkillNamesTest : public GfxDataTest {
public:
    void add(int32_t item, uint8_t flags, const std::string& name) { skills.push_back({item, skillItem(flags, name), 0}); }
    std::vector<std::string> sortedNames() const
    {
        std::vector<std::string> out;
        const SkillNameTable& t = skillNames();
        for (int i = 0; i < t.sortedCount; ++i) out.push_back(t.names[t.order[i]]);
        return out;
    }
};

TEST_F(SkillNamesTest, AllFortyNineSkillsLoadedAndSorted)
{
    // Names in reverse order of their index, so that sorting reverses them.
    for (int i = 0; i < kMaxSkills; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Skill %02d", kMaxSkills - 1 - i);
        add(i, static_cast<uint8_t>(i % 2), name);
    }
    start();
    LoadSkillNames();
    const SkillNameTable& t = skillNames();
    ASSERT_EQ(t.count, kMaxSkills);
    ASSERT_EQ(t.sortedCount, kMaxSkills);
    for (int k = 0; k < kMaxSkills; ++k) {
        EXPECT_EQ(t.flags[k], k % 2);
        EXPECT_EQ(t.order[k], kMaxSkills - 1 - k);
    }
    EXPECT_STREQ(t.names[0], "Skill 48");
    EXPECT_EQ(t.order[kMaxSkills], 0);
}

TEST_F(SkillNamesTest, AMissingItemKeepsTheIndexesOfTheSkillsAfterIt)
{
    add(0, 1, "Alpha");
    add(1, 1, "Beta");
    add(2, 0, "Gamma");
    add(4, 1, "Delta");
    skills.push_back({5, {}, 0});  // an item without any bytes: an empty name
    add(6, 1, "");                 // a flag and no name
    add(7, 1, "Epsilon");
    start();
    LoadSkillNames();
    const SkillNameTable& t = skillNames();
    EXPECT_EQ(t.count, 8);
    EXPECT_STREQ(t.names[3], "");
    EXPECT_EQ(t.flags[3], 0);
    EXPECT_STREQ(t.names[4], "Delta");  // item 4 is still skill 4, the index the server knows it by
    EXPECT_EQ(t.flags[4], 1);
    EXPECT_STREQ(t.names[5], "");
    EXPECT_STREQ(t.names[6], "");
    EXPECT_EQ(t.flags[6], 0);  // nothing to use without a name
    EXPECT_STREQ(t.names[7], "Epsilon");
    EXPECT_EQ(sortedNames(), (std::vector<std::string>{"Alpha", "Beta", "Delta", "Epsilon", "Gamma"}));
    EXPECT_EQ(t.order[5], 0);
}

TEST_F(SkillNamesTest, NamesSortByteWiseCapitalsFirstAndEqualNamesKeepTheirOrder)
{
    add(0, 0, "archery");
    add(1, 0, "Zoology");
    add(2, 0, "Archery");
    add(3, 0, "\xC9tude");  // a byte above 127 sorts after every ASCII letter
    add(4, 0, "Zoology");
    add(5, 0, "Archer");
    start();
    LoadSkillNames();
    const SkillNameTable& t = skillNames();
    EXPECT_EQ(sortedNames(), (std::vector<std::string>{"Archer", "Archery", "Zoology", "Zoology", "archery", "\xC9tude"}));
    EXPECT_EQ(t.order[2], 1);
    EXPECT_EQ(t.order[3], 4);
}

TEST_F(SkillNamesTest, NamesAreCutTo79BytesAndEndAtTheirOwnZero)
{
    add(0, 1, std::string(120, 'x'));
    std::string early = "Short";
    early.push_back('\0');
    early += "tail";
    add(1, 1, early);
    start();
    LoadSkillNames();
    const SkillNameTable& t = skillNames();
    EXPECT_EQ(std::strlen(t.names[0]), 79u);
    EXPECT_STREQ(t.names[1], "Short");
}

TEST_F(SkillNamesTest, ThePatchFileRenamesASkillAndALoadRebuildsTheTable)
{
    add(0, 0, "Old Name");
    add(1, 1, "Another");
    datagen::VerdataPatch p;
    p.fileId = 16;
    p.item = 0;
    p.data = skillItem(1, "Aaa New");
    extraFiles["verdata.mul"] = datagen::buildVerdata({p});
    start();
    LoadSkillNames();
    EXPECT_STREQ(skillNames().names[0], "Aaa New");
    EXPECT_EQ(skillNames().flags[0], 1);
    EXPECT_EQ(sortedNames(), (std::vector<std::string>{"Aaa New", "Another"}));
    skills.clear();
    add(2, 0, "Only");
    extraFiles.erase("verdata.mul");
    std::filesystem::remove(install.file("verdata.mul"));
    restart();
    LoadSkillNames();
    EXPECT_EQ(skillNames().count, 3);
    EXPECT_EQ(sortedNames(), (std::vector<std::string>{"Only"}));
}

}  // namespace
