// The server's choices through the receive path: 0x7C becomes an object picker when its first entry
// has a graphic and a modal string picker otherwise (no entries included); 0xAB a modal string query
// with the field its style names. Damaged and out-of-range forms (lengths past the message's end,
// entries cut short, a missing terminator, an unknown style, a huge maximum) open what they can say
// and never read past the message; modal windows opened over each other hand the modal place back.
#include "message_fixture.h"

#include "gump/controls/toggle_control.h"
#include "gump/core/gump_links.h"
#include "gump/core/gump_manager.h"
#include "gump/text/input_control.h"
#include "ingame/picker_gumps.h"
#include "shard/book_messages.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

namespace {

using namespace msgtest;

constexpr uint32_t kMenu = 0x40000077;
constexpr uint16_t kLampGraphic = 0x0A22;

class PickerMessages : public MessageTest {
public:
    void SetUp() override
    {
        MessageTest::SetUp();
        std::strcpy(tile(kLampGraphic).name, "lamp");
        tile(kLampGraphic).flags = TileFlag::ArticleAn;
    }
    void TearDown() override
    {
        while (CGump* g = CGumpManager::head()) delete g;
        MessageTest::TearDown();
    }
    static Bytes cut(Bytes m, size_t n)
    {
        m.resize(n);
        m[1] = static_cast<uint8_t>(n >> 8);
        m[2] = static_cast<uint8_t>(n);
        return m;
    }
    static std::vector<CGump*> windows()
    {
        std::vector<CGump*> out;
        for (CGump* g = CGumpManager::head(); g; g = g->next) out.push_back(g);
        return out;
    }
    static CObjPickerGump* objectPicker()
    {
        for (CGump* g : windows())
            if (std::strcmp(g->debugName, CObjPickerGump::kDebugName) == 0) return static_cast<CObjPickerGump*>(g);
        return nullptr;
    }
    static CStringPickerGump* stringPicker()
    {
        for (CGump* g : windows())
            if (std::strcmp(g->debugName, CStringPickerGump::kDebugName) == 0) return static_cast<CStringPickerGump*>(g);
        return nullptr;
    }
    static CStringQueryGump* query()
    {
        for (CGump* g : windows())
            if (std::strcmp(g->debugName, CStringQueryGump::kDebugName) == 0) return static_cast<CStringQueryGump*>(g);
        return nullptr;
    }
};

TEST_F(PickerMessages, AMenuWithAPictureFirstIsAnObjectPickerElseAModalStringPicker)
{
    receive(shard::itemMenu(kMenu, 5, "Which one?", {{kLampGraphic, 33, "a red lamp"}, {0x0E40, 0, ""}, {kLampGraphic, 0, ""}}));
    CObjPickerGump* picker = objectPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->x, 0);
    EXPECT_EQ(picker->y, 0);
    EXPECT_EQ(picker->menuSerial(), kMenu);
    EXPECT_EQ(picker->menuId(), 5);
    EXPECT_EQ(picker->question(), "Which one?");
    ASSERT_EQ(picker->entries().size(), 3u);
    EXPECT_EQ(picker->entries()[0].text, "a red lamp");
    EXPECT_EQ(picker->entries()[0].hue, 33);
    EXPECT_EQ(picker->entries()[2].text, "an lamp") << "an entry without text takes its tile name";
    EXPECT_EQ(CGumpManager::modalGump(), nullptr) << "the object picker is not modal";
    delete picker;

    // The first entry without a graphic: the texts are ticks, and the graphics stay with them.
    receive(shard::itemMenu(kMenu, 6, "Pick a colour", {{0, 0, "Red"}, {0x0E40, 0, "Blue"}}));
    CStringPickerGump* list = stringPicker();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(CGumpManager::modalGump(), list);
    EXPECT_EQ(list->ticks().size(), 2u);
    EXPECT_EQ(list->width, CStringPickerGump::kWidth);
    delete list;
    EXPECT_EQ(CGumpManager::modalGump(), nullptr);

    receive(shard::itemMenu(kMenu, 7, "Nothing to choose", {}));
    list = stringPicker();
    ASSERT_NE(list, nullptr) << "a menu without entries can still be cancelled";
    EXPECT_TRUE(list->ticks().empty());
    EXPECT_EQ(CGumpManager::modalGump(), list);
}

TEST_F(PickerMessages, ADamagedMenuOpensWhatItHoldsWholeOrNothing)
{
    const Bytes good = shard::itemMenu(kMenu, 1, "Q?", {{kLampGraphic, 0, "one"}, {kLampGraphic, 0, "two"}, {kLampGraphic, 0, "three"}});
    // The header is 11 bytes with the two of the question; each entry 5 + its text.
    Bytes longQuestion = good;
    longQuestion[9] = 200;  // the question runs past the end
    Bytes moreEntries = shard::itemMenu(kMenu, 1, "Q?", {{kLampGraphic, 0, "one"}});
    moreEntries[12] = 40;  // 40 entries said, one there
    Bytes longText = shard::itemMenu(kMenu, 1, "Q?", {{kLampGraphic, 0, "one"}, {kLampGraphic, 0, "two"}});
    longText[longText.size() - 4] = 250;  // the second entry's text runs past the end
    struct Case {
        const char* what;
        Bytes message;
        int entries;  // -1: nothing opens
    } cases[] = {
        {"whole", good, 3},
        {"cut inside the third entry's text", cut(good, good.size() - 2), 2},
        {"cut inside the second entry's graphic", cut(good, 13 + 8 + 1), 1},
        {"more entries said than sent", moreEntries, 1},
        {"an entry text past the end", longText, 1},
        {"a question past the end", longQuestion, -1},
        {"no entry count", cut(good, 12), -1},
        {"only the serial", cut(good, 7), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        receive(c.message);
        CObjPickerGump* picker = objectPicker();
        if (c.entries < 0) {
            EXPECT_TRUE(windows().empty());
            continue;
        }
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(static_cast<int>(picker->entries().size()), c.entries);
        if (c.entries > 0) {
            EXPECT_EQ(picker->entries()[0].text, "one");
        }
        delete picker;
    }

    // A question past 79 characters is cut; a zero inside a field ends its text.
    Bytes zeroInside = shard::itemMenu(kMenu, 1, std::string(100, 'q'), {{kLampGraphic, 0, "ab"}});
    zeroInside[zeroInside.size() - 2] = 0;
    receive(zeroInside);
    CObjPickerGump* picker = objectPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->question(), std::string(CObjPickerGump::kQuestionChars, 'q'));
    EXPECT_EQ(picker->entries()[0].text, "an lamp") << "an empty text takes the tile name";
}

TEST_F(PickerMessages, AQueryHasTheFieldItsStyleNamesAndDamagedOnesAreSkipped)
{
    shard::TextQuery base;
    base.serial = kMenu;
    base.id = 9;
    base.caption = "Your name?";
    base.description = "Name:";
    auto with = [&](auto change) {
        shard::TextQuery q = base;
        change(q);
        return shard::textQuery(q);
    };
    struct Case {
        const char* what;
        Bytes message;
        int style;  // -1: nothing opens
        int32_t maximum;
        bool cancel;
    };
    const Bytes good = shard::textQuery(base);
    Bytes longCaption = good;
    longCaption[9] = 0x7F;  // the caption's length runs past the end
    Bytes longDescription = good;
    longDescription[good.size() - 8] = 0x10;  // D's high byte: the description past the end
    Bytes unterminated = good;
    unterminated[11 + base.caption.size()] = '!';  // the caption's field ends without its zero
    const std::vector<Case> cases = {
        {"a text field", good, 1, 20, true},
        {"a number field", with([](shard::TextQuery& q) { q.style = 2; q.maximum = 5000; }), 2, 5000, true},
        {"no field, no cancel", with([](shard::TextQuery& q) { q.style = 0; q.cancel = false; }), 0, 0, false},
        {"an unknown style", with([](shard::TextQuery& q) { q.style = 7; }), 0, 0, true},
        {"a text maximum of 4 billion", with([](shard::TextQuery& q) { q.maximum = 0xFFFFFFFF; }), 1,
         CInputControlGump::kMaxTextLength, true},
        {"a number maximum of 4 billion", with([](shard::TextQuery& q) { q.style = 2; q.maximum = 0xFFFFFFFF; }), 2,
         INT32_MAX, true},
        {"a caption without its zero", unterminated, 1, 20, true},
        {"a caption past the end", longCaption, -1, 0, false},
        {"a description past the end", longDescription, -1, 0, false},
        {"cut inside the maximum", cut(good, 11 + base.caption.size() + 1 + 4), -1, 0, false},
        {"only the serial", cut(good, 7), -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        receive(c.message);
        CStringQueryGump* q = query();
        if (c.style < 0) {
            EXPECT_TRUE(windows().empty());
            EXPECT_EQ(CGumpManager::modalGump(), nullptr);
            continue;
        }
        ASSERT_NE(q, nullptr);
        EXPECT_EQ(q->serial(), kMenu);
        EXPECT_EQ(q->id(), 9);
        EXPECT_EQ(q->x, CStringQueryGump::kX);
        EXPECT_EQ(q->y, CStringQueryGump::kY);
        EXPECT_EQ(CGumpManager::modalGump(), q);
        EXPECT_EQ(q->style(), c.style);
        EXPECT_EQ(q->cancelAllowed(), c.cancel);
        if (c.style == 0) {
            EXPECT_EQ(q->field(), nullptr);
            EXPECT_EQ(CGumpManager::focusGump(), q) << "the window takes Enter and Escape itself";
        } else {
            ASSERT_NE(q->field(), nullptr);
            EXPECT_EQ(q->field()->kind, c.style == 1 ? kInputText : kInputNumber);
            EXPECT_EQ(q->field()->maximum, c.maximum);
            EXPECT_EQ(CGumpManager::focusGump(), q->field());
        }
        delete q;
    }
}

TEST_F(PickerMessages, AModalWindowOverAnotherGivesTheModalPlaceBack)
{
    receive(shard::itemMenu(kMenu, 1, "First", {{0, 0, "a"}, {0, 0, "b"}}));
    CStringPickerGump* first = stringPicker();
    ASSERT_NE(first, nullptr);
    shard::TextQuery q;
    q.serial = kMenu;
    q.caption = "Second";
    receive(shard::textQuery(q));
    CStringQueryGump* second = query();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(CGumpManager::modalGump(), second);
    receive(shard::itemMenu(kMenu, 2, "Third", {{0, 0, "c"}}));
    CGump* third = CGumpManager::head();
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(CGumpManager::modalGump(), third);

    delete second;  // a covered one goes first: it is never modal again
    EXPECT_EQ(CGumpManager::modalGump(), third);
    // The first one's OK with nothing ticked: the box covers it, and when the box goes the picker
    // below is modal again.
    delete third;
    EXPECT_EQ(CGumpManager::modalGump(), first);
    std::string asked;
    gumpLinks().createWaitingGump = [&](const WaitingBoxRequest& r) -> CGump* {
        asked = r.text ? r.text : "";
        return new CGump(0, 0, nullptr, nullptr, 0, 10, 10);
    };
    first->Ok();
    gumpLinks().createWaitingGump = nullptr;
    EXPECT_EQ(asked, CStringPickerGump::kMustChoose);
    CGump* box = CGumpManager::modalGump();
    ASSERT_NE(box, first);
    EXPECT_EQ(stringPicker(), first) << "the picker stays";
    delete box;
    EXPECT_EQ(CGumpManager::modalGump(), first);
}

}  // namespace
