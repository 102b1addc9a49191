// Rectangle subtraction: the pieces left cover exactly what the cut did not, none overlaps another,
// and a result past the capacity leaves the pieces as they were.
#include "base/rect.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Each table row is run through SubtractRect and judged by painting rectangles onto a kSide by
// kSide grid of counters, so the shape and order of the resulting pieces do not matter.
constexpr int kSide = 24;

// The pixels of a small grid that the rectangles cover, each counted once per rectangle.
std::vector<int> coverage(const Rect* rects, int count)
{
    std::vector<int> grid(kSide * kSide, 0);
    // Nothing is clipped here: every piece must lie within 0..kSide on both axes, or the index
    // leaves its row or the grid. Right and bottom are exclusive.
    for (int i = 0; i < count; ++i)
        for (int y = rects[i].top; y < rects[i].bottom; ++y)
            for (int x = rects[i].left; x < rects[i].right; ++x) ++grid[static_cast<size_t>(y * kSide + x)];
    return grid;
}

struct Case {
    const char* what;
    std::vector<Rect> pieces;
    Rect cut;
    int capacity;
    // Either the number of pieces left or -1 for a refusal.
    int expected;  // the count returned
};

TEST(SubtractRect, LeavesExactlyWhatTheCutMissesOrRefusesPastTheCapacity)
{
    const std::vector<Case> cases = {
        {"a cut that meets nothing", {{0, 0, 4, 4}, {10, 10, 14, 12}}, {5, 5, 8, 8}, 16, 2},
        {"nothing to cut", {}, {5, 5, 8, 8}, 16, 0},
        {"a hole in the middle", {{0, 0, 12, 12}}, {4, 4, 8, 8}, 16, 4},
        {"a cut over one side", {{0, 0, 12, 12}}, {6, -2, 20, 20}, 16, 1},
        {"a cut over everything", {{2, 2, 6, 6}, {8, 8, 9, 9}}, {0, 0, 20, 20}, 16, 0},
        {"one piece cut, one missed", {{0, 0, 10, 10}, {15, 15, 20, 20}}, {5, 5, 12, 12}, 16, 3},
        {"a hole past the capacity", {{0, 0, 12, 12}}, {4, 4, 8, 8}, 3, -1},
        {"more pieces than the capacity, cut missing", {{0, 0, 2, 2}, {3, 3, 5, 5}, {6, 6, 8, 8}}, {20, 20, 22, 22}, 2, -1},
    };
    for (const Case& c : cases) {
        // Holds the largest capacity in the table; a row with more pieces or a larger capacity
        // needs a bigger array.
        Rect pieces[16];
        const int count = static_cast<int>(c.pieces.size());
        for (int i = 0; i < count; ++i) pieces[i] = c.pieces[static_cast<size_t>(i)];
        const int n = SubtractRect(pieces, count, c.cut, c.capacity);
        // Stops the test on a wrong count, before n is used to read the pieces.
        ASSERT_EQ(n, c.expected) << c.what;
        if (n < 0) {
            for (int i = 0; i < count; ++i) {
                const Rect& before = c.pieces[static_cast<size_t>(i)];
                EXPECT_TRUE(pieces[i].left == before.left && pieces[i].top == before.top && pieces[i].right == before.right &&
                            pieces[i].bottom == before.bottom)
                    << c.what << ": piece " << i << " changed";
            }
            continue;
        }
        // The rows' pieces are disjoint, so each wanted cell is 0 or 1 and an overlap in the
        // result shows as 2. For the hole in the middle, 144 cells less 16 leave 128 ones.
        std::vector<int> want = coverage(c.pieces.data(), count);
        // Walking the grid rather than the cut lets a cut reach outside it, as the one with top -2
        // does.
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (x >= c.cut.left && x < c.cut.right && y >= c.cut.top && y < c.cut.bottom)
                    want[static_cast<size_t>(y * kSide + x)] = 0;
        EXPECT_EQ(coverage(pieces, n), want) << c.what;
    }
}

}  // namespace
