// Opening gumps by number: the registry of window classes, raising the window that shows the
// object already, the single windows, the places of each kind, cascading containers, objects
// refused when missing, the bound of each kind, and the two container tables.
#include "controls_fixture.h"

#include "gfx/gump_art.h"
#include "gump/core/gump_bounds.h"
#include "platform/message_box.h"

#include <map>
#include <typeinfo>
#include <vector>

namespace gumptest {
namespace {

// The windows the registry builds in these tests: a test gump of the art's size at the place the
// rules give, answering the kind query of its number.
class Opened : public TestGump {
public:
    Opened(const GumpOpenRequest& r, std::string k)
        : TestGump(r.x, r.y, std::max(r.artWidth, 1), std::max(r.artHeight, 1), 0x1111), request(r)
    {
        kind = std::move(k);
        owner = r.object;
    }
    bool IsTextGump() const override { return kind == "journal"; }
    bool IsRadarGump() const override { return kind == "radar"; }
    bool IsOptionsGump() const override { return kind == "options"; }
    GumpOpenRequest request;
};

class OpenGump : public ControlsTest {
public:
    int mobile = 0, item = 0;
    CObj* aMobile = reinterpret_cast<CObj*>(&mobile);
    CObj* aBox = reinterpret_cast<CObj*>(&item);

    void open()
    {
        for (int32_t id : {9, 10, 48, 49, 5000, 5001, 5010, 5011, 7, 8})
            art(id, id == 9 ? 100 : 60, id == 9 ? 120 : 40, datagen::rgb555(5, 5, 5));
        startGumps(640, 480);
        gumpLinks().isMobile = [this](const CObj* o) { return o == aMobile; };
        gumpLinks().isContainer = [this](const CObj* o) { return o == aBox; };
        auto factory = [](const char* kind) {
            return [kind](const GumpOpenRequest& r) -> CGump* { return new Opened(r, kind); };
        };
        RegisterGumpNumber(gumpnumber::Journal, factory("journal"));
        RegisterGumpNumber(gumpnumber::Status, factory("status"));
        RegisterGumpNumber(gumpnumber::Paperdoll, factory("paperdoll"));
        RegisterGumpNumber(gumpnumber::Shop, factory("shop"));
        RegisterGumpNumber(gumpnumber::Stack, factory("stack"));
        RegisterGumpNumber(gumpnumber::Options, factory("options"));
        RegisterGumpNumber(gumpnumber::Container, factory("container"));
        // The radar's constructor makes it the manager's radar, as the radar window does.
        auto radar = [](const GumpOpenRequest& r) -> CGump* {
            auto* g = new Opened(r, "radar");
            CGumpManager::setRadarGump(g);
            return g;
        };
        RegisterGumpNumber(gumpnumber::Radar, radar);
        RegisterGumpNumber(gumpnumber::RadarLarge, radar);
    }
    static Opened* opened(CGump* g) { return static_cast<Opened*>(g); }
    static int count(const std::string& kind)
    {
        int n = 0;
        for (CGump* g = CGumpManager::head(); g; g = g->next) n += opened(g)->kind == kind;
        return n;
    }
};

TEST_F(OpenGump, APaperdollThatIsOpenButMinimisedIsRestoredAndRaisedInsteadOfOpenedTwice)
{
    open();
    CGump* doll = CGumpManager::OpenGump(aMobile, 10, nullptr, false);
    ASSERT_TRUE(doll);
    EXPECT_EQ(doll->x, 640 - 60) << "the top right corner";
    doll->Minimize();
    CGumpManager::OpenGump(aBox, 9, nullptr, true);  // something else on top
    EXPECT_EQ(CGumpManager::OpenGump(aMobile, 10, nullptr, false), doll);
    EXPECT_EQ(CGumpManager::head(), doll);
    EXPECT_EQ(doll->minimized, 0);
    EXPECT_EQ(count("paperdoll"), 1);
}

TEST_F(OpenGump, NumberTenForAMobileWhoseStatusIsOpenOpensItsPaperdoll)
{
    open();
    CGump* status = CGumpManager::OpenGump(aMobile, 8, nullptr, false);
    ASSERT_TRUE(status);
    EXPECT_TRUE(opened(status)->request.minimized) << "another mobile's status opens as its health bar";
    CGump* doll = CGumpManager::OpenGump(aMobile, 10, nullptr, false);
    ASSERT_TRUE(doll);
    EXPECT_NE(doll, status);
    EXPECT_EQ(CGumpManager::OpenGump(aMobile, 8, nullptr, false), status);
}

TEST_F(OpenGump, TheSingleWindowsAreRaisedAndARadarRequestLeavesOneLargeRadar)
{
    open();
    CGump* journal = CGumpManager::OpenGump(nullptr, 7, nullptr, false);
    CGump* options = CGumpManager::OpenGump(nullptr, 5000, nullptr, false);
    EXPECT_EQ(CGumpManager::optionsGump(), options);
    EXPECT_EQ(CGumpManager::OpenGump(nullptr, 7, nullptr, false), journal);
    EXPECT_EQ(CGumpManager::OpenGump(nullptr, 5000, nullptr, false), options);
    EXPECT_EQ(CGumpManager::head(), options);

    CGump* small = CGumpManager::OpenGump(nullptr, 5010, nullptr, false);
    ASSERT_TRUE(small);
    EXPECT_EQ(opened(small)->request.number, 5010);
    CGump* large = CGumpManager::OpenGump(nullptr, 5010, nullptr, false);
    ASSERT_TRUE(large);
    EXPECT_EQ(opened(large)->request.number, 5011) << "an open radar is replaced by the 5011 radar";
    EXPECT_EQ(count("radar"), 1);
    EXPECT_EQ(large->x, 0);
}

TEST_F(OpenGump, ASecondShopRequestReplacesTheFirstShop)
{
    open();
    CGump* first = CGumpManager::OpenGump(aMobile, 48, nullptr, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->x, 150);
    EXPECT_EQ(first->y, 5);
    int vendor = 0;
    CObj* other = reinterpret_cast<CObj*>(&vendor);
    CGumpManager::OpenGump(other, 48, nullptr, false);
    EXPECT_EQ(count("shop"), 1);
    EXPECT_EQ(CGumpManager::head()->owner, other);
}

TEST_F(OpenGump, CascadingContainersStepBy16AndWrapNearTheEdgesOrOpenInTheCorner)
{
    open();
    std::vector<std::pair<int, int>> places;
    for (int i = 0; i < 24; ++i) {
        CGump* g = CGumpManager::OpenGump(reinterpret_cast<CObj*>(static_cast<intptr_t>(0x1000 + i)), 9, nullptr, true);
        ASSERT_TRUE(g);
        places.emplace_back(g->x, g->y);
    }
    EXPECT_EQ(places[0], std::make_pair(32, 32));
    EXPECT_EQ(places[1], std::make_pair(48, 48));
    // The art is 100 x 120: y wraps once y + 120 >= 464, x once x + 100 >= 624.
    for (size_t i = 1; i < places.size(); ++i) {
        auto [px, py] = places[i - 1];
        int wantX = px + 16 + 100 >= 624 ? 16 : px + 16;
        int wantY = py + 16 + 120 >= 464 ? 16 : py + 16;
        EXPECT_EQ(places[i], std::make_pair(wantX, wantY)) << i;
    }
    EXPECT_EQ(places[20].second, 16) << "the 21st wrapped";

    config().OffsetGumps = false;
    for (int i = 0; i < 2; ++i) {
        CGump* g = CGumpManager::OpenGump(reinterpret_cast<CObj*>(static_cast<intptr_t>(0x2000 + i)), 9, nullptr, true);
        EXPECT_EQ(std::make_pair(g->x, g->y), std::make_pair(640 - 100 - 10, 10));
    }
}

TEST_F(OpenGump, NumbersThatShowAnObjectRefuseToOpenWithoutOne)
{
    open();
    for (int number : {8, 10, 48, 49, 9}) EXPECT_EQ(CGumpManager::OpenGump(nullptr, number, nullptr, number == 9), nullptr) << number;
    EXPECT_EQ(CGumpManager::head(), nullptr);
    EXPECT_EQ(linesContaining("CGumpManager::OpenGump, case '48': Prevented client crash"), 1u);
    // The four refusals: three told in full, the fourth in the log's count.
    EXPECT_EQ(linesContaining("shows a world object and none was given"), 3u);
    ZQReport::log().writeCounts();
    EXPECT_EQ(linesContaining("ZQReport::warning: CGumpManager::OpenGump: ... 1 more like this."), 1u);
}

TEST_F(OpenGump, TheStackPickerOpensUnderTheMouse)
{
    open();
    moveTo(200, 150);
    CGump* picker = CGumpManager::OpenGump(aBox, 49, nullptr, false);
    ASSERT_TRUE(picker);
    EXPECT_EQ(std::make_pair(picker->x, picker->y), std::make_pair(150, 113));
}

TEST_F(OpenGump, ANumberWithoutAClassOpensNothingAndOneWithoutArtShowsTheOptionsBox)
{
    open();
    RegisterGumpNumber(gumpnumber::Journal, nullptr);
    EXPECT_EQ(CGumpManager::OpenGump(nullptr, 7, nullptr, false), nullptr);
    EXPECT_EQ(linesContaining("no window class opens gump number 7"), 1u);
    EXPECT_FALSE(IsGumpNumberRegistered(7));

    // Any other number without the container flag: a plain gump of the art's size, hit nowhere.
    CGump* plain = CGumpManager::OpenGump(nullptr, 48 + 1000, nullptr, false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->frameCount, 1);
    EXPECT_EQ(CGumpManager::GetGumpAt(plain->x + 1, plain->y + 1, nullptr, false), nullptr);
    delete plain;

    gumps.clear();  // no arts 5000 and 5001
    restart();
    GumpArt::ForgetAll();
    size_t boxes = platform::recordedMessageBoxes().size();
    EXPECT_EQ(CGumpManager::OpenGump(nullptr, 5000, nullptr, false), nullptr);
    ASSERT_EQ(platform::recordedMessageBoxes().size(), boxes + 1);
    EXPECT_EQ(platform::recordedMessageBoxes().back().text, "Missing ClientCfg GUMP art!");
    EXPECT_EQ(platform::recordedMessageBoxes().back().caption, "Error");
}

// A fake object for each index: these tests never look inside one.
CObj* objectNo(int i) { return reinterpret_cast<CObj*>(static_cast<intptr_t>(0x3000 + 16 * i)); }

// A number registered with a bound keeps that many top-level windows of its kind, whatever asks
// for them: the one raised longest ago closes for each new one, named in the log once. A new
// window the bound does not count (the player's own paperdoll here) closes none, and nor does a
// child window, which is not counted either.
TEST_F(OpenGump, ANumberRegisteredWithABoundKeepsThatManyOfItsKind)
{
    open();
    auto isOthersDoll = [this](const CGump& g) { return opened(const_cast<CGump*>(&g))->kind == "paperdoll" && g.owner != aMobile; };
    RegisterGumpNumber(
        gumpnumber::Paperdoll, [](const GumpOpenRequest& r) -> CGump* { return new Opened(r, "paperdoll"); },
        GumpBound{isOthersDoll, 3, "TestBound: paperdolls of others"});
    ASSERT_TRUE(CGumpManager::OpenGump(aMobile, 10, nullptr, false));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(CGumpManager::OpenGump(objectNo(i), 10, nullptr, false)) << i;
    EXPECT_EQ(count("paperdoll"), 4) << "three of others and the player's own";
    EXPECT_EQ(CountTopLevelGumps(isOthersDoll), 3);
    auto openFor = [](CObj* o) {
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (g->owner == o) return true;
        return false;
    };
    EXPECT_TRUE(openFor(aMobile)) << "the player's own is not counted and never closed";
    EXPECT_FALSE(openFor(objectNo(0)));
    EXPECT_FALSE(openFor(objectNo(1)));
    for (int i = 2; i < 5; ++i) EXPECT_TRUE(openFor(objectNo(i))) << i;
    EXPECT_EQ(linesContaining("TestBound: paperdolls of others: 3 are open already"), 1u);

    CGump* parent = CGumpManager::head();
    ASSERT_TRUE(CGumpManager::OpenGump(objectNo(5), 10, parent, false));
    EXPECT_EQ(CountTopLevelGumps(isOthersDoll), 3) << "a child is not counted and closes none";
    EXPECT_TRUE(openFor(objectNo(2)));
}

// The window of the object being opened for, or of a container that holds it, is passed over
// however old: a container window's close would let the object go. The next oldest closes instead.
TEST_F(OpenGump, ABoundPassesOverTheWindowsOfTheObjectsHolders)
{
    open();
    std::map<const CObj*, CObj*> holderOf{{objectNo(1), objectNo(0)}, {objectNo(2), objectNo(1)}};
    gumpLinks().containerOf = [&holderOf](const CObj* o) -> CObj* {
        auto it = holderOf.find(o);
        return it == holderOf.end() ? nullptr : it->second;
    };
    auto isBox = [](const CGump& g) { return opened(const_cast<CGump*>(&g))->kind == "container"; };
    RegisterGumpNumber(
        gumpnumber::Container, [](const GumpOpenRequest& r) -> CGump* { return new Opened(r, "container"); },
        GumpBound{isBox, 3, "TestBound: boxes"});
    // The chest (0) holds the bag (1) holding the pouch (2); 3 and 4 stand beside them.
    for (int i : {0, 1, 3}) ASSERT_TRUE(CGumpManager::OpenGump(objectNo(i), 9, nullptr, true));
    ASSERT_TRUE(CGumpManager::OpenGump(objectNo(2), 9, nullptr, true));
    std::vector<CObj*> shown;
    for (CGump* g = CGumpManager::head(); g; g = g->next) shown.push_back(g->owner);
    EXPECT_EQ(shown, (std::vector<CObj*>{objectNo(2), objectNo(1), objectNo(0)})) << "the window beside them went";

    // Something in the pouch: every window counted is in use, so none closes and the new one comes
    // all the same.
    holderOf[objectNo(4)] = objectNo(2);
    ASSERT_TRUE(CGumpManager::OpenGump(objectNo(4), 9, nullptr, true));
    EXPECT_EQ(CountTopLevelGumps(isBox), 4);
}

// A number without a class asked for once per object, for ever new objects (a server's 0x24 with
// a picture number): at most four such windows stay, besides the four of no object.
TEST_F(OpenGump, PlainWindowsOfObjectsAreBoundedAsThoseOfNoObject)
{
    open();
    auto plain = [](bool ofObject) {
        return CountTopLevelGumps([ofObject](const CGump& g) { return typeid(g) == typeid(CGump) && (g.owner != nullptr) == ofObject; });
    };
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(CGumpManager::OpenGump(objectNo(i), 500, nullptr, false)) << i;
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(CGumpManager::OpenGump(nullptr, 501, nullptr, false)) << i;
    EXPECT_EQ(plain(true), 4);
    EXPECT_EQ(plain(false), 4);
    EXPECT_EQ(CGumpManager::head()->owner, nullptr);
    EXPECT_EQ(linesContaining("CGumpManager::OpenGump: plain windows of an object: 4 are open already"), 1u);
    EXPECT_EQ(linesContaining("CGumpManager::OpenGump: plain windows without an object: 4 are open already"), 1u);
    for (CGump* g = CGumpManager::head(); g; g = CGumpManager::head()) delete g;
}

TEST(ContainerTables, ArtsAndItemRectanglesFollowTheTables)
{
    struct ArtCase {
        int graphic;
        int32_t art;
    };
    const ArtCase arts[] = {{2448, 65}, {3645, 68}, {2620, 81}, {2635, 81}, {2636, 78}, {2643, 79}, {2715, 77},
                            {3612, 2350}, {4013, 2350}, {4006, 2330}, {3706, 63}, {6871, 62}, {7774, 82},
                            {11000, 71}, {16057, 76}, {2449, 9}, {0, 9}, {3700, 9}};
    for (const ArtCase& c : arts) EXPECT_EQ(GetContainerGumpArt(c.graphic), c.art) << c.graphic;
    struct RectCase {
        int32_t art;
        Rect rect;
    };
    const RectCase rects[] = {{9, {20, 85, 124, 196}}, {73, {18, 105, 162, 178}}, {81, {16, 10, 154, 94}},
                              {2350, {0, 0, 282, 210}}, {69, {0, 0, 200, 200}}, {70, {0, 0, 200, 200}},
                              {80, {0, 0, 200, 200}}};
    for (const RectCase& c : rects) {
        Rect r;
        GetContainerItemRect(c.art, r);
        EXPECT_TRUE(r.left == c.rect.left && r.top == c.rect.top && r.right == c.rect.right && r.bottom == c.rect.bottom)
            << c.art;
    }
}

}  // namespace
}  // namespace gumptest
