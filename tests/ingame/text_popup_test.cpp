// The text popup (0xB7): shown at the pointer only for an object the client knows and only while
// pop-up help is on (off for English unless the configuration says so), replaced or kept by the
// persistent setting, placed where the player last dragged one when sticky, its text in the box
// and the box scrolled by its bar; and how long it stays: while the mouse is inside or it is sticky.
#include "../chat/chat_fixture.h"

#include "chat/chat_text_box.h"
#include "config/config_file.h"
#include "datagen/language_files.h"
#include "gump/core/mouse.h"
#include "gump/desktop/desktop.h"
#include "ingame/text_popup_gump.h"
#include "language/language.h"
#include "messages/chat_messages.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include "support/test_env.h"

namespace {

using namespace chattest;
using Bytes = std::vector<uint8_t>;
constexpr uint32_t kPlayer = 0x00000011;

Bytes popupMessage(uint32_t serial, const std::u16string& text, int cut = -1)
{
    Bytes m{0xB7, 0, 0, uint8_t(serial >> 24), uint8_t(serial >> 16), uint8_t(serial >> 8), uint8_t(serial)};
    for (char16_t u : text) m.insert(m.end(), {uint8_t(u >> 8), uint8_t(u)});
    if (cut >= 0) m.resize(static_cast<size_t>(cut));
    m[1] = uint8_t(m.size() >> 8);
    m[2] = uint8_t(m.size());
    return m;
}

class TextPopup : public ChatTest {
public:
    void start(const char* language = "deu")
    {
        std::filesystem::create_directories(install.file("language"));
        extraFiles["language/langcode.iff"] = datagen::langCodeIff(datagen::standardLanguageCodes());
        startControls(640, 480);
        std::filesystem::create_directories(testkit::configDir());
        ASSERT_TRUE(writeClientFile("zq.cfg", std::string("UserLanguageCodeString=") + language + "\n", false));
        config().PopupHelpEnabledGiven = false;
        config().PopupHelpPersistant = false;
        config().PopupHelpSticky = false;
        ResetClientLanguageCheck();
        ResetDesktopState();
        CObjectManager::player = new CPlayerMobile(kPlayer, 400, 0);
        moveTo(300, 200);
    }
    void TearDown() override
    {
        delete CGumpManager::helpTextGump();
        delete CObjectManager::player;
        CObjectManager::player = nullptr;
        LanguageManager::shutdown();
        ChatTest::TearDown();
    }
    static void deliver(const Bytes& m) { HandleTextPopup(PacketView{m.data(), static_cast<uint32_t>(m.size())}); }
    static CTextPopupGump* popup() { return OpenTextPopup(); }
    static std::string text()
    {
        CTextPopupGump* p = popup();
        return p && p->textBox->lastLine() ? narrow(p->textBox->lastLine()->text) : "(none)";
    }
};

TEST_F(TextPopup, AKnownObjectsHelpShowsCentredOnThePointer)
{
    start();
    deliver(popupMessage(0x40000001, u"nobody's"));
    EXPECT_EQ(popup(), nullptr) << "no object has that serial";
    deliver(popupMessage(kPlayer, u"x", 6));
    deliver(popupMessage(kPlayer, u"", 3));
    EXPECT_EQ(popup(), nullptr) << "shorter than its serial";
    const std::u16string help = u"A long help text that wraps over several lines of the little box, more lines than "
                                u"the box shows, so that its bar has something to scroll through";
    deliver(popupMessage(kPlayer, help));
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(CGumpManager::helpTextGump(), popup());
    EXPECT_EQ(popup()->width, 160);
    EXPECT_EQ(popup()->height, 100);
    EXPECT_EQ(popup()->x, 300 - 80);
    EXPECT_EQ(popup()->y, 200 - 50);
    EXPECT_EQ(text(), narrow(help));
    EXPECT_EQ(popup()->textBox->offset, 0) << "scrolled to the top";
    EXPECT_EQ(popup()->textBox->x, kV + 16);
    EXPECT_EQ(popup()->textBox->width, 160 - 2 * kV - 16);
    // The text is longer than the box: the bar scrolls it.
    ASSERT_GT(popup()->textBox->total, 0);
    clickIn(popup()->scrollBar, 4, popup()->scrollBar->height - 4);
    EXPECT_EQ(popup()->textBox->offset, 18);
    // An odd byte after the units is not a unit; an empty text is an empty popup.
    deliver(popupMessage(kPlayer, u""));
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(text(), "");
}

// Centred on a pointer near an edge, the help comes wholly onto the screen: the top of the view
// (a villager's head) no longer cuts it, nor do the other edges.
TEST_F(TextPopup, APopupNearAnEdgeOpensWhollyOnTheScreen)
{
    start();
    struct Case {
        int mx, my, wantX, wantY;
    };
    for (const Case& c : {Case{300, 10, 220, 0}, Case{5, 200, 0, 150}, Case{630, 470, 480, 380}, Case{300, 200, 220, 150}}) {
        moveTo(c.mx, c.my);
        deliver(popupMessage(kPlayer, u"Guard, the village watch"));
        ASSERT_NE(popup(), nullptr);
        EXPECT_EQ(popup()->x, c.wantX) << "pointer at " << c.mx << "," << c.my;
        EXPECT_EQ(popup()->y, c.wantY) << "pointer at " << c.mx << "," << c.my;
    }
}

TEST_F(TextPopup, PersistentKeepsTheOpenPopupElseANewOneReplacesIt)
{
    start();
    deliver(popupMessage(kPlayer, u"first"));
    deliver(popupMessage(kPlayer, u"second"));
    EXPECT_EQ(text(), "second");
    config().PopupHelpPersistant = true;
    deliver(popupMessage(kPlayer, u"third"));
    EXPECT_EQ(text(), "second");
}

TEST_F(TextPopup, StickyPopupsReappearWhereThePlayerDraggedOne)
{
    start();
    config().PopupHelpSticky = true;
    deliver(popupMessage(kPlayer, u"drag me"));
    ASSERT_NE(popup(), nullptr);
    // Dragged by its top border.
    const int sx = popup()->x + 40, sy = popup()->y + 2;
    press(sx, sy);
    moveTo(sx + 100, sy + 60);
    update();
    release(sx + 100, sy + 60);
    const int px = popup()->x, py = popup()->y;
    int32_t rx = -1, ry = -1;
    textPopupPosition(rx, ry);
    EXPECT_EQ(rx, px);
    EXPECT_EQ(ry, py);
    EXPECT_NE(px, 0);
    delete popup();
    moveTo(20, 20);
    deliver(popupMessage(kPlayer, u"again"));
    ASSERT_NE(popup(), nullptr);
    EXPECT_EQ(popup()->x, px);
    EXPECT_EQ(popup()->y, py);
}

TEST_F(TextPopup, EnglishHasNoPopupHelpUnlessTheConfigurationAsks)
{
    start("enu");
    deliver(popupMessage(kPlayer, u"hello"));
    EXPECT_EQ(popup(), nullptr);
    EXPECT_FALSE(config().PopupHelpEnabled);
    ResetClientLanguageCheck();
    config().PopupHelpEnabled = true;
    config().PopupHelpEnabledGiven = true;
    deliver(popupMessage(kPlayer, u"hello"));
    EXPECT_NE(popup(), nullptr);
}

TEST_F(TextPopup, ThePopupStaysWhileTheMouseIsInsideOrItIsSticky)
{
    start();
    deliver(popupMessage(kPlayer, u"stay"));
    ASSERT_NE(popup(), nullptr);
    MouseManager::UpdateHelpHovering();
    EXPECT_NE(popup(), nullptr) << "the pointer is inside";
    moveTo(600, 450);
    clock.advance(100);
    MouseManager::UpdateHelpHovering();
    EXPECT_EQ(popup(), nullptr) << "gone when the pointer leaves";
    config().PopupHelpSticky = true;
    moveTo(300, 200);
    deliver(popupMessage(kPlayer, u"sticky"));
    ASSERT_NE(popup(), nullptr);
    moveTo(600, 450);
    clock.advance(5000);
    MouseManager::UpdateHelpHovering();
    EXPECT_NE(popup(), nullptr) << "a sticky popup stays";
}

}  // namespace
