// The whole client at its main menu on the demo install: the credits button's roll draws no mouse
// cursor over itself, and the menu has the cursor again once the roll ends.
#include "front_client_fixture.h"

#include "support/png_reader.h"
#include "support/temp_dir.h"

namespace {

class CreditsCursor : public fronttest::FrontClient {};

// Pixels of the box (x, y, x + 32, y + 32) that differ between two frames.
int differing(const testkit::RgbImage& a, const testkit::RgbImage& b, int x0, int y0)
{
    int n = 0;
    for (int y = y0; y < y0 + 32; ++y)
        for (int x = x0; x < x0 + 32; ++x) n += !std::equal(a.at(x, y), a.at(x, y) + 3, b.at(x, y));
    return n;
}

TEST_F(CreditsCursor, TheRollHasNoCursorOverItAndTheMenuHasItBack)
{
    testkit::TempDir dir("zqcreditscursor");
    const std::string first = dir.file("first.png"), second = dir.file("second.png"), menu = dir.file("menu.png"),
                      menuMoved = dir.file("menu-moved.png");
    startClient(1);
    // The roll's text stands centred: the right edge is its bare background.
    runScript("500 click 20 415\n"
              "1500 move 600 40\n"
              "2000 screenshot " + first + "\n"
              "2100 move 600 300\n"
              "2600 screenshot " + second + "\n"
              "3000 key Esc\n"
              "3500 move 600 40\n"
              "4000 screenshot " + menu + "\n"
              "4100 move 600 300\n"
              "4600 screenshot " + menuMoved + "\n"
              "5000 quit\n");
    stopClient();
    testkit::RgbImage a, b, c, d;
    std::string error;
    ASSERT_TRUE(testkit::readPng(first, a, &error)) << error;
    ASSERT_TRUE(testkit::readPng(second, b, &error)) << error;
    ASSERT_TRUE(testkit::readPng(menu, c, &error)) << error;
    ASSERT_TRUE(testkit::readPng(menuMoved, d, &error)) << error;
    EXPECT_GT(differing(a, c, 0, 200), 500) << "the first two frames are the roll's, not the menu's";
    EXPECT_EQ(differing(a, b, 600, 40), 0) << "a cursor was drawn over the roll where the mouse stood";
    EXPECT_GT(differing(c, d, 600, 40), 20) << "on the menu the cursor is drawn where the mouse stands";
}

}  // namespace
