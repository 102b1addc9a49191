// OutlineText: the rim around drawn text.
#include "gfx/outline_text.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(OutlineText, RimsTheTextButNotFromTheBorderOrItsOwnColour)
{
    // 6 x 5: a glyph pixel inside, one on the border, one already of the rim's colour.
    std::vector<uint16_t> p = {
        0, 0, 0, 0, 0, 9,  //
        0, 0, 0, 0, 0, 0,  //
        0, 0, 7, 0, 0, 0,  //
        0, 0, 0, 0, 1, 0,  //
        0, 0, 0, 0, 0, 0,  //
    };
    OutlineText(p.data(), 6, 5, 1);
    const std::vector<uint16_t> want = {
        0, 0, 0, 0, 0, 9,  // the border pixel rims nothing
        0, 1, 1, 1, 0, 0,  //
        0, 1, 7, 1, 0, 0,  //
        0, 1, 1, 1, 1, 0,  // a pixel of the rim's colour rims nothing
        0, 0, 0, 0, 0, 0,  //
    };
    EXPECT_EQ(p, want);
    OutlineText(nullptr, 6, 5, 1);  // nothing to do
}

}  // namespace
