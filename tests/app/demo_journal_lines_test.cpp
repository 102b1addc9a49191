// The whole client in this process in the demo world: every kind of line the journal holds reads
// on the demo's journal scroll. The journal draws each line in the hue it was shown with (the
// world's bright colours) and a hue-0 line in its font's own colour, so the scroll must be a ground
// that all of them stand out of: the system lines, the server's lines in hue 0, the player's own
// speech, the guard's and the merchant's answers, and the skill reports.
#include "demo_world_fixture.h"

#include "gfx/pixels.h"
#include "gump/core/gump_manager.h"
#include "gump/core/tooltip_gump.h"
#include "gump/text/text_gump.h"
#include "gump/text/text_manager.h"

#include <climits>
#include <cmath>
#include <map>

namespace {

// How far apart two 5-5-5 colours are: their distance in RGB, each channel counted out of 31.
double colourDistance(uint16_t a, uint16_t b)
{
    double d = 0;
    for (int shift : {10, 5, 0}) {
        double k = (((a >> shift) & 31) - ((b >> shift) & 31)) / 31.0;
        d += k * k;
    }
    return std::sqrt(d);
}

struct Line {
    const char* what;
    bool wide;  // a UTF-16 line (the server's speech and system lines), else an 8-bit one
    int hue;
};

class DemoJournal : public shardclient::DemoWorldTest {};

TEST_F(DemoJournal, EveryKindOfLineReadsOnTheScroll)
{
    startGame();
    if (HasFatalFailure()) return;
    const Line lines[] = {
        {"a system line in hue 0 (\"You have a new message.\")", false, 0},
        {"the server's line in hue 0", true, 0},
        {"the player's own speech", true, theApp().speechHue},
        {"the guard's answer (the demo shard's hue 0x0481)", true, 0x0481},
        {"the merchant's answer (the demo shard's hue 0x0035)", true, 0x0035},
        {"a skill's report", false, TextManager::kSkillHue},
    };
    for (const Line& line : lines) {
        SCOPED_TRACE(line.what);
        // The journal holds this one line; a new journal window shows it at the pane's foot.
        TextManager::startup();
        if (line.wide) TextManager::AddJournalUnicode(u"Well met, Wanderer! Welcome to Orvane.", line.hue);
        else TextManager::AddJournalText("Well met, Wanderer! Welcome to Orvane.", line.hue);
        auto* window = new CTextGump(0, 0);
        CGumpManager::AddGump(window);
        GumpBitmap* p = window->framePicture(0);
        ASSERT_NE(p, nullptr);
        // In the text pane the most common colour is the scroll; every other pixel is a letter's.
        std::map<uint16_t, int> counts;
        for (int y = window->textTop; y < window->textBottom; ++y)
            for (int x = window->textLeft; x < window->textRight; ++x) ++counts[p->row(y)[x]];
        uint16_t ground = 0;
        int most = 0;
        for (const auto& [colour, n] : counts)
            if (n > most) most = n, ground = colour;
        double sum = 0;
        int letters = 0;
        for (int y = window->textTop; y < window->textBottom; ++y)
            for (int x = window->textLeft; x < window->textRight; ++x)
                if (p->row(y)[x] != ground) ++letters, sum += colourDistance(p->row(y)[x], ground);
        ASSERT_GT(letters, 100) << "the line is drawn";
        EXPECT_GT(sum / letters, 0.45) << "the letters stand out of the scroll's colour " << ground;
        DestroyGump(window);
    }
    endGame();
}

}  // namespace
