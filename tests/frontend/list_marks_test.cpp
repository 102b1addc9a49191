// The whole client in this process against the serving shard, on the demo install: the marks that
// tell the player which row a list means. The shard list's "Sort by:" buttons leave their key's
// marker (a clock, a gauge, a bolt: arts 2360-2362) beside the row the sort put first, and each sort
// button carries the same symbol; the character list's selected row and the row under the mouse are
// written in hues that tell apart at a glance.
#include "front_client_fixture.h"

#include "datagen/shard_accounts.h"
#include "frontend/shard_list.h"
#include "gfx/gump_art.h"
#include "gfx/hue.h"
#include "gfx/spans.h"
#include "gump/controls/scroll_choice.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class ListMarks : public fronttest::ServedFrontClient {};

// The art's opaque pixels, drawn at (x, y) of the picture, are there in the picture.
int artPixelsAt(const GumpBitmap& p, int32_t art, int x, int y, int* opaque)
{
    int found = 0;
    *opaque = 0;
    for (int j = 0; j < GumpArtHeight(art); ++j)
        for (int i = 0; i < GumpArtWidth(art); ++i) {
            const uint16_t a = GumpArtHitTest(art, i, j);
            if (!a) continue;
            ++*opaque;
            if (x + i < p.width && y + j < p.height && p.pixels()[(y + j) * p.width + x + i] == a) ++found;
        }
    return found;
}

TEST_F(ListMarks, EachSortLeavesItsMarkerBesideTheRowItPutFirst)
{
    // The list stands at (150, 90), 400 x 316; its sort buttons at x 80, 188 and 296 of its bottom
    // row, 40 above its foot: a press on the first sorts by time zone.
    std::string script = logInLines(datagen::kDemoAccountName, datagen::kDemoAccountPassword, false);
    script += "3000 click 280 376\n3400 quit\n";
    startClient(serving->loginPort());
    runScript(script);
    CShardMapGump* screen = CShardMapGump::current();
    ASSERT_NE(screen, nullptr);
    CScrollChoiceGump* list = screen->GetChoiceList();
    ASSERT_NE(list, nullptr);
    ASSERT_GT(list->count, 0);
    const GumpBitmap* p = list->framePicture(0);
    ASSERT_NE(p, nullptr);
    // The markers stand at x 26, 40 and 54 of the list, 10 below the first row's top (the text
    // rectangle's top, 10).
    const int markerX[3] = {26, 40, 54}, y = 10 + 10;
    for (int k = 0; k < 3; ++k) {
        const int32_t art = ChoiceEntries::kMarkerArt + k;
        ASSERT_GT(GumpArtWidth(art), 4) << "marker art " << art;
        int opaque = 0;
        const int found = artPixelsAt(*p, art, markerX[k], y, &opaque);
        if (k == 0) EXPECT_EQ(found, opaque) << "the time zone's marker beside the first row";
        else EXPECT_LT(found, opaque / 2) << "marker " << art << " of a sort not made";
    }
    EXPECT_EQ(list->entries.marked[0], list->entries.ids[0]);
    // Each sort button shows its marker's symbol on its face, in each look.
    for (int k = 0; k < 3; ++k)
        for (int look = 0; look < 3; ++look) {
            const int32_t button = 2363 + 3 * k + look, marker = ChoiceEntries::kMarkerArt + k;
            const int bw = GumpArtWidth(button), bh = GumpArtHeight(button);
            ASSERT_GT(bw, 0) << button;
            std::vector<uint16_t> face(static_cast<size_t>(bw) * bh, 0);
            GumpArtDraw(CopySpan, button, 0, 0, face.data(), bw, bh);
            int best = 0, opaque = 0;
            for (int oy = 0; oy + GumpArtHeight(marker) <= bh; ++oy)
                for (int ox = 0; ox + GumpArtWidth(marker) <= bw; ++ox) {
                    int same = 0;
                    opaque = 0;
                    for (int j = 0; j < GumpArtHeight(marker); ++j)
                        for (int i = 0; i < GumpArtWidth(marker); ++i)
                            if (const uint16_t a = GumpArtHitTest(marker, i, j)) {
                                ++opaque;
                                same += face[static_cast<size_t>(oy + j) * bw + ox + i] == a;
                            }
                    best = std::max(best, same);
                }
            EXPECT_EQ(best, opaque) << "sort button " << button << " shows marker " << marker;
        }
    stopClient();
}

// The character list writes its selected row in hue 35 and the row under the mouse in hue 696 (the
// log-in fields do the same): the demo's two hues lie far apart on the colour wheel.
TEST_F(ListMarks, TheSelectedAndTheHoveredRowsHuesTellApart)
{
    startClient(serving->loginPort());
    // The angle on the colour wheel of a hue's brightest colour, in degrees.
    auto angle = [](int hue) {
        const uint16_t* c = HueManager::HueColors(hue);
        EXPECT_NE(c, nullptr) << hue;
        if (!c) return 0.0;
        const double r = c[31] >> 10 & 31, g = c[31] >> 5 & 31, b = c[31] & 31;
        return std::atan2(std::sqrt(3.0) * (g - b), 2 * r - g - b) * 180 / 3.14159265358979;
    };
    double apart = std::fabs(angle(35) - angle(696));
    if (apart > 180) apart = 360 - apart;
    EXPECT_GE(apart, 60) << "hues 35 and 696 are " << apart << " degrees apart";
    stopClient();
}

}  // namespace
