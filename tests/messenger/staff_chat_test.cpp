// The staff chat window on plain art: its seven border strips, title row, pane with its wider
// scroll bar and input line laid out at several sizes (and drawn so on the screen); its text boxes
// measuring and drawing with a space width of 6 and no anti-aliasing whatever the chat settings say;
// the resize handle with its limits, dragging by a border, and the minimised picture that a double
// click restores.
#include "../chat/chat_fixture.h"

#include "chat/chat_window.h"
#include "config/config.h"
#include "gfx/unicode_font.h"
#include "gump/controls/button_gump.h"
#include "gump/controls/resize_gump.h"
#include "gump/controls/thumb_gump.h"
#include "gump/desktop/desktop.h"
#include "messenger/gm_chat.h"
#include "platform/display.h"
#include "window/surfaces.h"

#include <string>
#include <vector>

namespace {

using namespace chattest;

// Arrows 16 x 20 (art 252), art 256 16 wide, buttons 16 x 16, the handle 10 x 10, the minimised
// picture 60 x 40.
constexpr int Wb = 16, Hb = 20;

class StaffChatWindow : public ChatTest {
public:
    GMChatGump* chat = nullptr;
    void open(int x = 10, int y = 20, int w = 400, int h = 300)
    {
        startControls(800, 600);
        ResetDesktopState();
        chat = new GMChatGump(x, y, w, h, 42, u"Counsellor");
        CGumpManager::AddGump(chat);
    }
    void TearDown() override
    {
        delete GMChatGump::current();
        ChatTest::TearDown();
    }
    static std::string text(const ChatTextBox* b) { return narrow(b->GetInputText()); }
    // The screen pixel at a point of the window, once everything is drawn.
    uint16_t screenAt(int gx, int gy)
    {
        drawAll();
        std::optional<platform::Frame> f = platform::lastPresentedFrame();
        int sx = gx, sy = gy;
        chat->GumpToScreenCoords(sx, sy);
        return f && sx >= 0 && sy >= 0 && sx < f->width && sy < f->height ? f->pixel(sx, sy) : 0xFFFF;
    }
};

TEST_F(StaffChatWindow, SevenStripsFrameTheTitleThePaneAndTheInputLineAtEverySize)
{
    open();
    struct Case {
        int w, h;      // asked for
        int W, H, Q;   // the size it takes and the pane's height
    };
    for (const Case& c : std::vector<Case>{{400, 300, 400, 300, 180}, {640, 480, 640, 480, 360}, {150, 200, 150, 200, 90},
                                           {50, 40, 93, 98, 90}}) {
        chat->Resize(c.w, c.h, 0);
        const int W = chat->width, H = chat->height, Q = chat->GetTextPaneHeight();
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(W, c.W);
        EXPECT_EQ(H, c.H);
        EXPECT_EQ(Q, c.Q);
        struct Strip {
            int x, y, w, h;
        };
        const Strip want[GMChatGump::kBorderCount] = {
            {0, 0, W, kB},                 {0, H - kB, W, kB},   {kV, kB + Hb, W - 2 * kV, kB}, {kV, Q, W - 2 * kV, kB},
            {0, kB, kV, H - 2 * kB},       {W - kV, kB, kV, H - 2 * kB}, {kV, kB, 16, Hb},
        };
        for (int i = 0; i < GMChatGump::kBorderCount; ++i) {
            const GMChatBorder* b = chat->borders[i];
            EXPECT_EQ((std::vector<int>{b->x, b->y, b->width, b->height}),
                      (std::vector<int>{want[i].x, want[i].y, want[i].w, want[i].h}))
                << "strip " << i;
        }
        EXPECT_EQ((std::vector<int>{chat->title->x, chat->title->y, chat->title->width, chat->title->height}),
                  (std::vector<int>{kV, kB, W - 2 * kV - 32, Hb}));
        EXPECT_EQ((std::vector<int>{chat->pane->x, chat->pane->y, chat->pane->width, chat->pane->height}),
                  (std::vector<int>{kV + Wb + 2, 2 * kB + Hb, W - 2 * kV - Wb - 2, Q - 2 * kB - Hb}));
        EXPECT_EQ((std::vector<int>{chat->scrollBar->x, chat->scrollBar->y, chat->scrollBar->width, chat->scrollBar->height}),
                  (std::vector<int>{kV, 2 * kB + Hb, 16 + 2, Q - 2 * kB - Hb}))
            << "the bar is 2 pixels wider than art 256, so it meets the pane";
        EXPECT_EQ((std::vector<int>{chat->input->x, chat->input->y, chat->input->width, chat->input->height}),
                  (std::vector<int>{kV, Q + kB, W - 2 * kV, std::max(H - 2 * kB - Q, 1)}));
        EXPECT_EQ((std::vector<int>{chat->closeButton->x, chat->minimizeButton->x, chat->closeButton->y}),
                  (std::vector<int>{W - kV - 16, W - kV - 32, kB}));
        EXPECT_EQ((std::vector<int>{chat->resizeHandle->x, chat->resizeHandle->y}),
                  (std::vector<int>{W - kV - 10, H - kB - 10}));
    }
    // The parts are the staff chat's own kinds, and they still report to the window.
    for (const CGump* part : std::vector<const CGump*>{chat->borders[0], chat->scrollBar, chat->title, chat->pane, chat->input}) {
        EXPECT_TRUE(part->IsGMChatPart()) << part->debugName;
        EXPECT_FALSE(part->IsChatFamily()) << part->debugName;
    }
    EXPECT_EQ(std::string(chat->input->debugName), GMChatTextBox::kDebugName);
    EXPECT_EQ(chat->pane->chatParent(), chat);
    // On the screen: the strips' art around the window, the title row's background, the column art
    // of the bar and its two extra black columns against the pane.
    chat->Resize(400, 300, 0);
    const int Q = chat->GetTextPaneHeight();
    EXPECT_EQ(screenAt(100, 1), gumptest::artColour(2700)) << "top strip";
    EXPECT_EQ(screenAt(100, 299), gumptest::artColour(2700)) << "bottom strip";
    EXPECT_EQ(screenAt(1, 150), gumptest::artColour(2701)) << "left strip";
    EXPECT_EQ(screenAt(398, 150), gumptest::artColour(2701)) << "right strip";
    EXPECT_EQ(screenAt(100, kB + Hb + 1), gumptest::artColour(2700)) << "under the title";
    EXPECT_EQ(screenAt(100, Q + 1), gumptest::artColour(2700)) << "over the input line";
    EXPECT_EQ(screenAt(kV + 17, 2 * kB + Hb + 40), 0) << "the bar's extra columns";
    EXPECT_EQ(screenAt(395, 295 - 5), gumptest::artColour(2703)) << "the resize handle in the corner";
    EXPECT_EQ(screenAt(350, kB + 2), ChatShownColour(config().ChatColorConferenceMenuBackground)) << "the title row";
}

TEST_F(StaffChatWindow, ItsTextBoxesSpaceBySixWithoutAntiAliasingWhateverTheChatSettingsSay)
{
    open();
    const std::u16string words = u"a b  c d";
    // A staff chat input line and a chat text box side by side, with the same text.
    auto* plain = new ChatTextBox(chat, true, false, 4, 9, 0);
    plain->SetRect(kV, 60, 300, 40);
    plain->SetInputText(words.c_str());
    chat->input->SetInputText(words.c_str());
    auto picture = [](ChatTextBox* b) {
        b->Render();
        const GumpBitmap* p = b->framePicture(0);
        return std::vector<uint16_t>(p->pixels(), p->pixels() + static_cast<size_t>(p->width) * p->height);
    };
    config().ChatSpaceWidth = 6;
    config().ChatAntiAlias = false;
    const int staffWidth = chat->input->GetInputTextWidth();
    const std::vector<uint16_t> staffPicture = picture(chat->input);
    const int plainWidth = plain->GetInputTextWidth();
    struct Setting {
        int spaceWidth;
        bool antiAlias;
    };
    for (const Setting& s : std::vector<Setting>{{14, false}, {2, false}, {6, true}, {14, true}}) {
        SCOPED_TRACE(std::to_string(s.spaceWidth) + (s.antiAlias ? " anti-aliased" : ""));
        config().ChatSpaceWidth = s.spaceWidth;
        config().ChatAntiAlias = s.antiAlias;
        EXPECT_EQ(chat->input->GetInputTextWidth(), staffWidth);
        EXPECT_EQ(picture(chat->input), staffPicture);
        if (s.spaceWidth != 6) {
            EXPECT_NE(plain->GetInputTextWidth(), plainWidth) << "a chat box follows the setting";
        }
    }
    // The font state is the caller's again afterwards.
    UnicodeSetSpaceWidth(3);
    UnicodeSetAntiAlias(true);
    chat->pane->AddLine(u"one more line", 0x7FFF, 0, -1, -1, nullptr);
    EXPECT_EQ(UnicodeGetSpaceWidth(), 3);
    EXPECT_TRUE(UnicodeGetAntiAlias());
}

TEST_F(StaffChatWindow, TheHandleResizesWithinItsLimitsAndABorderDragsTheWindow)
{
    open(100, 50, 400, 300);
    // The handle's outline: from 93 x 98 up to the screen's right and bottom edges.
    clickIn(chat->resizeHandle, 5, 5);
    CResizeGump* outline = nullptr;
    for (CGump* g = CGumpManager::head(); g; g = g->next)
        if (std::string(g->debugName) == CResizeGump::kDebugName) outline = static_cast<CResizeGump*>(g);
    ASSERT_NE(outline, nullptr);
    EXPECT_EQ((std::vector<int>{outline->minWidth, outline->minHeight, outline->maxWidth, outline->maxHeight}),
              (std::vector<int>{94, 98, 700, 550}))
        << "an odd limit is made even";
    EXPECT_EQ(outline->target, chat);
    outline->curWidth = 300;
    outline->curHeight = 250;
    outline->OnLButtonUp(0, 0);
    EXPECT_EQ(chat->width, 300);
    EXPECT_EQ(chat->height, 250);
    EXPECT_EQ(chat->input->y, chat->GetTextPaneHeight() + kB) << "laid out again";
    // A press on the top strip, a drag and the release move the window; the input line keeps its text.
    chat->input->SetInputText(u"typed");
    int sx = 150, sy = 2;
    screenPoint(chat, sx, sy);
    press(sx, sy);
    for (int step = 1; step <= 4; ++step) {
        moveTo(sx + 10 * step, sy + 5 * step);
        update();
    }
    release(sx + 40, sy + 20);
    EXPECT_EQ((std::vector<int>{chat->x, chat->y}), (std::vector<int>{140, 70}));
    EXPECT_EQ(text(chat->input), "typed");
    // A release on the pane (no drag) gives the window the focus with the caret after the text; one on
    // the title row does nothing more.
    CGumpManager::SetFocusGump(nullptr);
    clickIn(chat->title, 40, 5);
    EXPECT_NE(CGumpManager::focusGump(), chat);
    clock.advance(platform::doubleClickTime() + 10);
    update();
    clickIn(chat->pane, 40, 20);
    EXPECT_EQ(CGumpManager::focusGump(), chat);
    EXPECT_EQ(chat->input->caret, 5);
    type("s");
    EXPECT_EQ(text(chat->input), "typeds") << "keys go to the input line";
}

TEST_F(StaffChatWindow, MinimisedItShowsItsPictureAndOnlyADoubleClickRestoresIt)
{
    open(30, 40, 400, 300);
    clickIn(chat->minimizeButton, 4, 4);
    ASSERT_TRUE(chat->minimized);
    EXPECT_EQ((std::vector<int>{chat->minimizedWidth, chat->minimizedHeight}), (std::vector<int>{60, 40}));
    EXPECT_EQ(chat->framePicture(1)->row(2)[2], gumptest::artColour(2642));
    EXPECT_EQ(screenAt(5, 5), gumptest::artColour(2642)) << "the picture is what is drawn";
    EXPECT_NE(screenAt(100, 1), gumptest::artColour(2700)) << "no strip is drawn while minimised";
    EXPECT_TRUE(chat->IsPointInside(10, 10));
    EXPECT_FALSE(chat->IsPointInside(100, 10)) << "only the picture's pixels hold the mouse";
    const int sx = chat->x + 20, sy = chat->y + 20;
    click(sx, sy);
    clock.advance(platform::doubleClickTime() + 10);
    update();
    EXPECT_TRUE(chat->minimized) << "one click leaves it minimised";
    click(sx, sy);
    click(sx, sy);
    EXPECT_FALSE(chat->minimized);
    EXPECT_EQ((std::vector<int>{chat->x, chat->y}), (std::vector<int>{30, 40}));
    EXPECT_EQ(screenAt(100, 1), gumptest::artColour(2700));
    EXPECT_EQ(chat->alert, 0);
}

}  // namespace
