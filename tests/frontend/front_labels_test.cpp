// The whole client in this process against the serving shard: the labels a new player reads on the
// main menu and the shard screen are drawn whole inside their boxes (a label drops every letter
// that would pass its right margin, so a text wider than its box loses its end), and the name of
// the preselected shard stands on its plate, clear of the pick button beside it.
#include "front_client_fixture.h"

#include "datagen/shard_accounts.h"
#include "frontend/main_menu.h"
#include "frontend/shard_list.h"
#include "gfx/font_manager.h"
#include "gfx/gump_art.h"
#include "gump/text/input_control.h"
#include "shard/serving_shard.h"

#include <map>

namespace {

// Every label under the gump, by its text.
void collectLabels(CGump* g, std::map<std::string, CInputControlGump*>& out)
{
    for (CGump* c = g->firstChild; c; c = c->next) {
        if (auto* field = dynamic_cast<CInputControlGump*>(c); field && !field->editable && field->GetText()[0])
            out[field->GetText()] = field;
        collectLabels(c, out);
    }
}

struct Ink {
    Rect rect;  // where the label's text stands on the screen
    bool whole = false;
};

// Where the label's one line of text stands, and whether all of it fits between its margins.
Ink inkOf(const CInputControlGump& label)
{
    int w = 0, h = 0, baseline = 0;
    EXPECT_EQ(FontManager::GetStringExtent(label.font, label.GetText(), &w, &h, &baseline), 1);
    const Rect box = label.screenRect();
    const int left = box.left + label.leftMargin;
    const int lineY = box.top + label.topMargin + NarrowFieldText::baseline(label.font);
    Ink ink;
    ink.rect = Rect{left, lineY - baseline, left + w, lineY - baseline + h};
    ink.whole = left + w <= box.right - label.leftMargin;
    return ink;
}

bool inside(const Rect& inner, const Rect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

class FrontLabels : public fronttest::ServedFrontClient {
public:
    void SetUp() override
    {
        ServedFrontClient::SetUp();
        if (!HasFatalFailure()) startClient(serving->loginPort());
    }
};

TEST_F(FrontLabels, TheLogInPanelsLabelsAreDrawnWhole)
{
    runScript("500 quit\n");
    ASSERT_NE(frontScreens().mainMenu, nullptr);
    std::map<std::string, CInputControlGump*> labels;
    collectLabels(frontScreens().mainMenu, labels);
    for (const char* text : {"Log in to Orvane Online", "Account Name", "Password", "Save Password"}) {
        ASSERT_EQ(labels.count(text), 1u) << text;
        EXPECT_TRUE(inkOf(*labels[text]).whole) << '"' << text << "\" passes its box";
    }
    // The field labels end before their fields begin, with a gap of at least a letter's width
    // between (a label that ends at the field's edge reads as running into it).
    for (const char* text : {"Account Name", "Password"})
        EXPECT_LE(inkOf(*labels[text]).rect.right + 8, frontScreens().loginPanel->account->screenRect().left) << text;
    stopClient();
}

TEST_F(FrontLabels, TheShardScreensLabelsAreDrawnWholeAndThePreselectedNameBesideItsPlate)
{
    runScript(logInLines("demo", "sesame", false) + "3000 quit\n");
    CShardMapGump* screen = CShardMapGump::current();
    ASSERT_NE(screen, nullptr) << "the log-in reached the shard screen";
    std::map<std::string, CInputControlGump*> labels;
    collectLabels(screen, labels);
    for (const char* text : {"Select which shard to play on:", "Sort by:", "Demo Shard"}) {
        ASSERT_EQ(labels.count(text), 1u) << text;
        EXPECT_TRUE(inkOf(*labels[text]).whole) << '"' << text << "\" passes its box";
    }
    // The plate (art 1417 at 150, 390, the profession buttons' frame) holds the pick button (art 5608
    // at 160, 400); the name stands beside the plate, clear of both.
    const Rect name = inkOf(*labels["Demo Shard"]).rect;
    const Rect plate{150, 390, 150 + GumpArtWidth(1417), 390 + GumpArtHeight(1417)};
    const Rect pick{160, 400, 160 + GumpArtWidth(5608), 400 + GumpArtHeight(5608)};
    EXPECT_TRUE(inside(pick, plate)) << "the pick button " << pick.left << "," << pick.top << "-" << pick.right << ","
                                     << pick.bottom << " leaves the plate, which ends at " << plate.right << ","
                                     << plate.bottom;
    EXPECT_GE(name.left, plate.right) << "the name's ink runs onto the plate, which ends at " << plate.right;
    EXPECT_FALSE(RectsIntersect(name, pick)) << "the name's ink runs under the pick button, which ends at "
                                             << pick.right << "," << pick.bottom;
    stopClient();
}

}  // namespace
