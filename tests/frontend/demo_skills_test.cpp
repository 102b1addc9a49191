// The skills window in the demo world, the whole client against the serving shard on loopback: the
// demo's F7 macro asks for the skills and the shard's list opens the window over the world with the
// demo's groups; unfolding a group and pressing a lock button changes the lock at the shard. The
// frames are checked by their pixels.
#include "front_client_fixture.h"

#include "ingame/skill_gump.h"
#include "ingame/skill_tables.h"

#include "support/png_reader.h"
#include "support/temp_dir.h"

#include <functional>

namespace {

class DemoSkills : public fronttest::WaitingFrontClient {
public:
    testkit::TempDir dir{"zqdemoskills"};

    // Pixels of the image inside the rectangle close to the 5-5-5 colour.
    static int pixelsOf(const testkit::RgbImage& image, int x0, int y0, int x1, int y1, int r, int g, int b)
    {
        int n = 0;
        for (int y = y0; y < y1 && y < image.height; ++y)
            for (int x = x0; x < x1 && x < image.width; ++x) {
                const uint8_t* p = image.at(x, y);
                n += std::abs(p[0] - r * 255 / 31) < 12 && std::abs(p[1] - g * 255 / 31) < 12 &&
                     std::abs(p[2] - b * 255 / 31) < 12;
            }
        return n;
    }
};

TEST_F(DemoSkills, TheSkillsWindowOpensWithTheDemoGroupsAndLocksAtTheShard)
{
    const std::string before = dir.file("before.png"), after = dir.file("after.png");
    std::string script = logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword) + "4000 click 616 456\n";
    script += "5000 screenshot " + before + "\n";
    waits.push_back({5300, tipSeen()});
    script += "5400 rclick 400 300\n";  // closes the tip the world entry asked for
    script += "6200 key F7\n";
    // The macro runs at a later frame step than the key: the window is waited for well after it.
    waits.push_back({7000, [] { return mainSkillGump() != nullptr; }});
    // The window at (100, 100): the expand mark of the first group, then its first lock button.
    script += "7500 click 136 181\n";
    script += "7700 click 381 200\n";
    script += "8100 screenshot " + after + "\n8500 quit\n";
    startClient(serving->loginPort());
    loopStart = clock.ticks();
    runScript(script);
    EXPECT_FALSE(networkStalled) << "stalled waiting from " << waitingOn << " ms";
    ASSERT_TRUE(theApp().inGame);
    const SkillTables& t = skillTables();
    const int groups = t.groupCount;
    const std::string crafts = t.groupNames[1];
    const uint16_t smithing = t.value[1];
    const int firstLocked = [&] {
        for (int s = 0; s < kSkillSlots; ++s)
            if (t.lock[s] == 1) return s;
        return -1;
    }();
    stopClient();

    EXPECT_EQ(groups, 3);
    EXPECT_EQ(crafts, "Crafts");
    EXPECT_GT(smithing, 0) << "the shard's list filled the tables";
    EXPECT_GE(firstLocked, 0);
    bool shardKept = false;
    for (const std::string& line : serving->game().transcript())
        shardKept = shardKept || line == "world: skill " + std::to_string(firstLocked) + " locked 1";
    EXPECT_TRUE(shardKept);

    testkit::RgbImage a, b;
    ASSERT_TRUE(testkit::readPng(before, a, nullptr));
    ASSERT_TRUE(testkit::readPng(after, b, nullptr));
    // The skills window's parchment stands at (100, 100) after, where the world was before.
    EXPECT_LT(pixelsOf(a, 115, 170, 300, 330, 27, 25, 19), 500);
    EXPECT_GT(pixelsOf(b, 115, 170, 300, 330, 27, 25, 19), 20000);
    // The first group's mark is the unfolded one (a triangle pointing down, in ink), and its skills'
    // lines stand under it.
    EXPECT_GT(pixelsOf(b, 128, 175, 142, 190, 6, 4, 2), 10);
    EXPECT_GT(pixelsOf(b, 128, 192, 380, 260, 27, 25, 19), 0);
}

// The skills window's "Total:" (its art) and the total beside it (drawn by the window) stand on one
// line: the last rows of their letters (neither has a descender) are the same row of the frame.
TEST_F(DemoSkills, TotalAndItsValueStandOnOneLine)
{
    const std::string shot = dir.file("total.png");
    std::string script = logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword) + "4000 click 616 456\n";
    waits.push_back({5300, tipSeen()});
    script += "5400 rclick 400 300\n";  // closes the tip the world entry asked for
    script += "6200 key F7\n";
    waits.push_back({7000, [] { return mainSkillGump() != nullptr; }});
    script += "7500 move 630 470\n8100 screenshot " + shot + "\n8500 quit\n";
    startClient(serving->loginPort());
    loopStart = clock.ticks();
    runScript(script);
    EXPECT_FALSE(networkStalled) << "stalled waiting from " << waitingOn << " ms";
    CSkillGump* window = mainSkillGump();
    ASSERT_NE(window, nullptr);
    int x = 0, y = 0;
    window->GumpToScreenCoords(x, y);
    const int w = window->width, h = window->height;
    stopClient();

    testkit::RgbImage image;
    ASSERT_TRUE(testkit::readPng(shot, image, nullptr));
    // The last row in the band near the window's bottom with some pixels of the colour test.
    auto lastRow = [&](int x0, int x1, const std::function<bool(const uint8_t*)>& ink) {
        int last = -1;
        for (int row = y + h - 80; row < y + h - 20 && row < image.height; ++row) {
            int n = 0;
            for (int col = x0; col < x1 && col < image.width; ++col) n += ink(image.at(col, row));
            if (n >= 2) last = row;
        }
        return last;
    };
    // "Total:" in the art's dark ink, just left of where the value starts (110 left of the right
    // edge; the New Group button further left is not counted); the value in its blue (hue 101).
    const int label = lastRow(x + w - 150, x + w - 112, [](const uint8_t* p) { return p[0] + p[1] + p[2] < 120; });
    const int value = lastRow(x + w - 110, x + w - 40, [](const uint8_t* p) { return p[2] > p[0] + 60 && p[2] > p[1] + 30; });
    ASSERT_GE(label, 0) << "\"Total:\" is drawn";
    ASSERT_GE(value, 0) << "the total is drawn";
    EXPECT_EQ(label, value) << "the last row of \"Total:\" and of the total";
}

}  // namespace
