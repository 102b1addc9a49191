// The text input controls, typed into through the window procedure as the platform delivers keys
// and characters, clicked through the mouse manager's routing: editing at the caret, limits and
// filters, number and list fields, password masking, fixed and wrapped fields, scrolling, paste,
// focus, hover, the log-in field's look, the UTF-16 field and picking a mobile (its name request
// read by the test shard).
#include "input_fixture.h"

#include "datagen/keyfile_writer.h"
#include "gump/core/gump_manager.h"
#include "gump/text/input_control.h"
#include "gump/text/unicode_input_control.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "net/key_material.h"
#include "net/net_hooks.h"
#include "platform/tcp_socket.h"
#include "platform/window.h"
#include "shard/test_shard.h"
#include "support/hang_guard.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace gumptest {
namespace {

// The parent's place on the screen. A field sits at 10,10 in the parent unless a test says
// otherwise, so screen point kParentX + 12 is column 2 of the field.
constexpr int kParentX = 100, kParentY = 100;
constexpr int kTextTop = 2, kTextBottom = 10;  // rows of the glyphs of a single line (top margin 2)
// Top margin 2, then the baseline, then 2 rows lower. Letters put no ink on this row and the caret
// puts none in the text rows, so the tests can measure the two apart.
constexpr int kCaretRow = 2 + kBaseline + 2;

// Shared ground of the tests here. SetUp only installs the hook; a test calls startInput itself,
// which leaves it room to prepare files or state before the controls start.
class InputTest : public InputControlsTest {
public:
    RecordingParent* parent = nullptr;
    // Lines the controls send to the system text hook, in the order they came. The hook copies
    // each one, so the pointer it gets need not outlive the call.
    std::vector<std::string> systemTexts;

    void SetUp() override
    {
        InputControlsTest::SetUp();
        windowHooks().addSystemText = [this](const char* t) { systemTexts.emplace_back(t); };
    }
    // Must run before addField or textField: the art is in place before the controls start, and
    // the fields take the parent made here. The tests never delete that parent.
    void startInput()
    {
        addControlArt();
        startControls();
        parent = new RecordingParent(kParentX, kParentY, 300, 200);
        CGumpManager::AddGump(parent);
    }
    // Returns the pointer with its own type, so a test can reach the members of a derived field
    // without a cast.
    template <class Field>
    Field* addField(Field* f)
    {
        CGumpManager::AddGump(f, parent);
        return f;
    }
    // Every field made here lands on the same spot, so a second one must be moved before it can be
    // clicked apart from the first. Of the three flags at the end, the first makes the field
    // editable and the second centres its text.
    CInputControlGump* textField(int w = 120, int h = 20, uint8_t kind = kInputText, int32_t maximum = 50)
    {
        return addField(new CInputControlGump(kGivenSizeField, 10, 10, parent, w, h, kind, maximum, 1, 0, true, false,
                                              false));
    }
    // A click at a point of the field (its own coordinates).
    void clickField(CGump* f, int x = 1, int y = 5)
    {
        // The conversion changes its arguments in place. With the default x of 1 the click falls
        // left of the text, which starts at column 3, and so puts the caret at 0.
        int sx = x, sy = y;
        f->GumpToScreenCoords(sx, sy);
        click(sx, sy);
    }
    // Types a script: characters as they are; {L} {R} {H} {E} {D} are the arrow, home, end and
    // delete keys, {B} a backspace.
    void play(const std::string& script)
    {
        // In "abc{L}X" the brace at index 3 has its partner at index 5: the key is sent, i moves
        // to 5 and the loop's own step goes on to X at 6. A brace without a partner two places on
        // is typed as it is, while an unlisted letter between braces is dropped without a sound.
        for (size_t i = 0; i < script.size(); ++i) {
            if (script[i] == '{' && i + 2 < script.size() && script[i + 2] == '}') {
                switch (script[i + 1]) {
                case 'L': key(platform::vk::Left); break;
                case 'R': key(platform::vk::Right); break;
                case 'H': key(platform::vk::Home); break;
                case 'E': key(platform::vk::End); break;
                case 'D': key(platform::vk::Delete); break;
                // Backspace comes as character 8 through the character path, whereas Delete and
                // the caret keys come as key presses.
                case 'B': typeChar(8); break;
                }
                i += 2;
                continue;
            }
            // Where char is signed, a byte such as 0xE9 would otherwise be passed on as a negative
            // number instead of 233.
            typeChar(static_cast<unsigned char>(script[i]));
        }
    }
    // Counts the notices, not the differences in the text: a fixed field also reports "changed"
    // for a character it refused.
    int changes() const { return static_cast<int>(std::count(parent->calls.begin(), parent->calls.end(), "changed")); }
};

// A parent that keeps the field's text at every change it is told of.
struct TextLog {
    std::vector<std::string> texts;
    // The text is read and copied during the notice itself, so a state that lasts only for a
    // moment would show up too. The callback keeps this and f as plain pointers, so both must live
    // as long as changes can arrive.
    void watch(RecordingParent* p, CInputControlGump* f)
    {
        p->onCall = [this, f](const std::string& what, CGump*) {
            if (what == "changed") texts.emplace_back(f->GetText());
        };
    }
};

// One script with the text, the caret index and the number of "changed" notices it must leave
// behind.
struct EditCase {
    const char* script;
    const char* text;
    int caret;
    int changes;
};

class Editing : public InputTest, public testing::WithParamInterface<EditCase> {};

TEST_P(Editing, KeysEditTheTextAtTheCaret)
{
    const EditCase& c = GetParam();
    startInput();
    CInputControlGump* f = textField();
    clickField(f);
    // Keys go to the focused gump; without the focus the rest of the test would say nothing about
    // the field.
    ASSERT_EQ(CGumpManager::focusGump(), f);
    play(c.script);
    EXPECT_STREQ(f->GetText(), c.text) << c.script;
    EXPECT_EQ(f->caret, c.caret) << c.script;
    EXPECT_EQ(changes(), c.changes) << c.script;
}

// "abc{L}{L}X" takes the caret from 3 to 1, inserts X there and leaves it at 2, with 3 + 1 changes
// since caret moves are not reported. Backspace at the start and Delete at the end change and
// report nothing, and Right stops at the end of the text. The literal with \x7F is split because
// the b after it would be read as one more hex digit.
INSTANTIATE_TEST_SUITE_P(Input, Editing,
                         testing::Values(EditCase{"abc", "abc", 3, 3}, EditCase{"abc{L}{L}X", "aXbc", 2, 4},
                                         EditCase{"abc{H}X", "Xabc", 1, 4}, EditCase{"abc{H}{D}", "bc", 0, 4},
                                         EditCase{"abc{L}{B}", "ac", 1, 4}, EditCase{"abc{E}{D}", "abc", 3, 3},
                                         EditCase{"{B}{D}", "", 0, 0}, EditCase{"ab{H}{B}", "ab", 0, 2},
                                         EditCase{"ab{H}{R}{R}{R}c", "abc", 3, 3},
                                         EditCase{"a\x7F" "b", "ab", 2, 2}));  // 127: the font has no glyph

TEST_F(InputTest, TabEnterAndEscapeGoToTheParentAndAreNotTyped)
{
    startInput();
    CInputControlGump* f = textField();
    clickField(f);
    type("a\t\r\x1b");
    EXPECT_STREQ(f->GetText(), "a");
    // The click accounts for "focus" and the letter for "changed"; the three control characters
    // each reach the parent under their own name and add no further "changed".
    EXPECT_EQ(parent->calls, (std::vector<std::string>{"focus", "changed", "tab", "enter", "escape"}));
}

struct LimitCase {
    int32_t maximum;
    int filter;  // 0 none, 1 letters and digits, 2 name characters
    std::string typed;
    std::string kept;
};

class Limits : public InputTest, public testing::WithParamInterface<LimitCase> {};

TEST_P(Limits, KeepOnlyWhatTheFieldAdmits)
{
    const LimitCase& c = GetParam();
    startInput();
    // 183 letters of 6 pixels take 1098, so in a field 2000 wide the maximum and the filter decide
    // what stays, not the room.
    CInputControlGump* f = textField(2000, 20, kInputText, c.maximum);
    f->lettersDigitsOnly = c.filter == 1;
    f->nameCharsOnly = c.filter == 2;
    clickField(f);
    type(c.typed);
    EXPECT_EQ(std::string(f->GetText()), c.kept);
}

// Filter 1 drops the dash, the underscore, the space and 0xE9. Filter 2 lets dash, space,
// apostrophe and full stop through along with letters and digits, but still drops the underscore,
// # and 0xE9.
INSTANTIATE_TEST_SUITE_P(
    Input, Limits,
    testing::Values(LimitCase{5, 0, "abcdefg", "abcde"},
                    // A maximum above the buffer is cut to it: 183 characters, never more.
                    LimitCase{500, 0, std::string(200, 'x'), std::string(183, 'x')},
                    LimitCase{50, 1, "a-b_1 Z\xE9", "ab1Z"}, LimitCase{50, 2, "Jo-hn o'Neil.2_#\xE9", "Jo-hn o'Neil.2"}));

struct NumberCase {
    int32_t maximum;
    const char* script;
    int32_t number;
    int changes;
};

class Numbers : public InputTest, public testing::WithParamInterface<NumberCase> {};

TEST_P(Numbers, TakeDigitsUpToTheirMaximum)
{
    const NumberCase& c = GetParam();
    startInput();
    CInputControlGump* f = textField(120, 20, kInputNumber, c.maximum);
    // A new number field is not empty: it shows a 0, and the caret already stands behind that
    // digit.
    EXPECT_EQ(f->caret, 1) << "after its 0";
    clickField(f);
    play(c.script);
    EXPECT_EQ(f->number, c.number) << c.script;
    EXPECT_EQ(changes(), c.changes) << c.script;
}

// With a maximum of 255, "256" goes 2, 25 and then stops, since 256 is too large; the refused
// digit is not reported, hence 2 changes. Home, Left and Right don't move the place of entry: the
// 5 after them still makes 25, not 52. Removing the last digit leaves 0, and a Backspace on that 0
// is no change.
INSTANTIATE_TEST_SUITE_P(Input, Numbers,
                         testing::Values(NumberCase{255, "256", 25, 2}, NumberCase{255, "25{B}", 2, 3},
                                         NumberCase{255, "2{H}{L}{R}5", 25, 2}, NumberCase{255, "a5b", 5, 1},
                                         NumberCase{255, "7{D}", 0, 2}, NumberCase{255, "{B}", 0, 0},
                                         // Ten nines would pass 2^31 - 1: refused before any overflow.
                                         NumberCase{2147483647, "99999999999", 999999999, 9}));

TEST_F(InputTest, ANumberFieldShowsItsDigitsAndItsCaretAfterThem)
{
    startInput();
    CInputControlGump* f = textField(120, 20, kInputNumber, 999);
    clickField(f);
    type("42");
    EXPECT_EQ(runs(inkedColumns(f, kTextTop, kTextBottom)), 2);
    // Left margin 3 plus two digits of 6 pixels: the caret's first column is 15.
    EXPECT_EQ(inkedColumns(f, kCaretRow, kCaretRow + 1).front(), 3 + 2 * kGlyph) << "the caret follows the digits";
}

TEST_F(InputTest, HomeLeftAndRightDoNothingInAListFieldEndDoes)
{
    startInput();
    CInputControlGump* f = textField(120, 20, kInputList);
    f->SetText("abc");
    // Column 1 lies before the first letter, so the caret starts at 0 whatever SetText did with
    // it.
    clickField(f, 1);
    ASSERT_EQ(f->caret, 0);
    play("{R}{R}");
    EXPECT_EQ(f->caret, 0);
    play("{E}");
    EXPECT_EQ(f->caret, 3);
    play("{L}{H}");
    EXPECT_EQ(f->caret, 3);
    // SetText called from code is not reported to the parent either; only what the user types
    // counts as a change.
    EXPECT_EQ(changes(), 0);
}

TEST_F(InputTest, ANonEditableListFieldAsksItsParentForItsList)
{
    startInput();
    // The first of the three flags at the end is false here, which makes the field one that can't
    // be edited.
    auto* f = addField(new CInputControlGump(kGivenSizeField, 10, 10, parent, 120, 20, kInputList, 16, 1, 0, false,
                                             false, false));
    clickField(f);
    EXPECT_EQ(parent->calls, (std::vector<std::string>{"focus", "list"}));
    // The second notice, "list", must name this field as its sender, so that a parent with several
    // lists can tell which one to open.
    EXPECT_EQ(parent->from[1], f);
    EXPECT_EQ(CGumpManager::focusGump(), nullptr) << "a field that is not editable never takes the focus";
    f->disabled = 1;
    parent->calls.clear();
    // Without this pause the next click would come within the double-click time of the first and
    // count as its second half.
    clock.advance(platform::doubleClickTime() + 1);
    update();
    clickField(f);
    EXPECT_EQ(parent->calls, std::vector<std::string>{"focus"}) << "a disabled list field asks for nothing";
}

TEST_F(InputTest, APasswordShowsOneStarPerCharacterAndPlacesClicksByTheirWidths)
{
    startInput();
    CInputControlGump* f = textField();
    f->password = 1;
    clickField(f);
    type("abcde");
    EXPECT_STREQ(f->GetText(), "abcde");
    std::vector<int> cols = inkedColumns(f, kTextTop, kTextBottom, kInk);
    EXPECT_EQ(runs(cols), 5);
    EXPECT_EQ(cols.front(), 3);
    // With stars 4 pixels apart the last one starts at column 19 and inks three columns, so the
    // text ends at 21.
    EXPECT_EQ(cols.back(), 3 + 4 * kStar + kStar - 2) << "five glyphs of '*', 4 pixels apart";

    // Another field takes the focus: still five stars.
    CInputControlGump* other = addField(new CInputControlGump(kGivenSizeField, 10, 60, parent, 120, 20, kInputText, 50,
                                                              1, 0, true, false, false));
    clickField(other);
    EXPECT_EQ(runs(inkedColumns(f, kTextTop, kTextBottom)), 5);
    EXPECT_TRUE(inkedColumns(f, kCaretRow, kCaretRow + 1).empty()) << "no caret without the focus";

    // A click 9 pixels into the text: two stars fit, where one letter would.
    clickField(f, 10);
    EXPECT_EQ(f->caret, 2);
    // The caret is placed by star widths as well: 3 + 2 * 4 = 11, where letter widths would give
    // 15.
    EXPECT_EQ(inkedColumns(f, kCaretRow, kCaretRow + 1).front(), 3 + 2 * kStar);

    f->SetText("ab");
    // GetText gives the field's own buffer, so the loop can look past the terminator and prove
    // that SetText wiped the tail of the longer password instead of only cutting it short.
    const char* buffer = f->GetText();
    for (int i = 2; i < CInputControlGump::kTextCapacity; ++i) ASSERT_EQ(buffer[i], 0) << "nothing of the old text stays";
    EXPECT_EQ(log().find("abcde"), std::string::npos) << "the password is never logged";
}

TEST_F(InputTest, AFixedFieldRefusesTheCharacterThatWouldNotFitUnseenByItsParent)
{
    startInput();
    CInputControlGump* f = textField(40, 20);
    f->fixed = 1;
    TextLog seen;
    seen.watch(parent, f);
    clickField(f);
    type("abcdef");
    // Four letters and the caret mark are 30 pixels, below 40 - 6; a fifth would make 36.
    EXPECT_STREQ(f->GetText(), "abcd");
    // The parent is told of all six keys, but for the two refused ones it finds the text already
    // back at "abcd"; it never sees "abcde".
    EXPECT_EQ(seen.texts, (std::vector<std::string>{"a", "ab", "abc", "abcd", "abcd", "abcd"}));
    EXPECT_EQ(f->firstShown, 0);
}

TEST_F(InputTest, AMultiLineFieldWrapsItsTextAndItsCaretFollows)
{
    startInput();
    CInputControlGump* f = textField(40, 40);
    f->multiLine = 1;
    clickField(f);
    type("abcdefg");  // five letters (30 pixels) fit the wrap width of 34: "fg" wraps
    // A wrapped line is 8 rows high: the first covers rows 2 to 9, the second rows 10 to 17.
    EXPECT_EQ(runs(inkedColumns(f, 2, 10)), 5);
    EXPECT_EQ(runs(inkedColumns(f, 10, 18)), 2);
    // The caret after "fg" on the second line: x 3 + 12, one line of 8 rows lower.
    EXPECT_EQ(inkedColumns(f, kCaretRow + 8, kCaretRow + 9).front(), 15);
    EXPECT_EQ(f->firstShown, 0) << "a wrapped field never scrolls sideways";

    // The text with its caret mark must stay below the field's 40 rows: four lines of five letters
    // and a fifth line holding only the mark (one row) fit; a letter on the fifth line does not.
    type(std::string(20, 'x'));
    // 7 + 20 letters are offered and 20 stay, although the maximum of 50 is far off: the height is
    // what stops them.
    EXPECT_EQ(std::strlen(f->GetText()), 20u);

    // A click on the second line puts the caret there.
    clickField(f, 8, 12);
    // Row 12 belongs to the second line, so the index is the five letters of the first line plus
    // one letter of the second.
    EXPECT_EQ(f->caret, 6);
}

TEST_F(InputTest, TheCaretScrollsTheTextAndLeftJumpsBackEightCharacters)
{
    startInput();
    CInputControlGump* f = textField(60, 20, kInputText, 100);
    clickField(f);
    // Seven characters fit in 60 - 12 pixels: the first shown one follows the caret past them.
    type("abcdefghijklmnopqrst");
    // 20 characters less the seven that fit: the first one shown is number 13.
    EXPECT_EQ(f->firstShown, 13);
    EXPECT_LT(inkedColumns(f, kCaretRow, kCaretRow + 1).back(), 60) << "the caret stays inside";
    play("{L}{L}{L}{L}{L}{L}{L}");
    EXPECT_EQ(f->firstShown, 13) << "caret 13: still shown";
    play("{L}");
    EXPECT_EQ(f->firstShown, 5) << "caret 12 passed the first shown one";
    play("{L}{L}{L}{L}{L}{L}{L}{L}");
    // Eight more steps bring the caret from 12 to 4, before the first shown character 5. Going
    // back eight from there would pass the start, so it stops at 0.
    EXPECT_EQ(f->firstShown, 0);
    play("{E}");
    EXPECT_EQ(f->firstShown, 13);
    play("{H}");
    EXPECT_EQ(f->firstShown, 0);
    EXPECT_EQ(f->caret, 0);
}

TEST_F(InputTest, PasteFeedsTheClipboardIntoTheFocusedField)
{
    startInput();
    // The maximum is far above 80 so that the second half measures the limit of the paste, not
    // that of the field.
    CInputControlGump* f = textField(2000, 20, kInputText, 183);
    clickField(f);
    platform::setClipboardText("hello\nworld");
    PasteClipboard();
    EXPECT_STREQ(f->GetText(), "hello") << "a field takes one line";
    f->SetText("");
    // Set by hand so that the second paste starts at the beginning of the emptied field.
    f->caret = 0;
    platform::setClipboardText(std::string(100, 'x'));
    PasteClipboard();
    EXPECT_EQ(std::strlen(f->GetText()), 80u) << "at most 80 characters";
}

TEST_F(InputTest, LosingTheFocusRedrawsTheFieldWithoutItsCaretAndItsFocusedLook)
{
    startInput();
    // For an art-sized field the two numbers in the place of width and height are art ids: 2444
    // while it has the focus, 2443 while it has not. The size then comes from the art.
    auto* f = addField(new CInputControlGump(kArtSizedField, 10, 10, parent, 2444, 2443, kInputText, 50, 1, 0, true,
                                             false, 0));
    EXPECT_EQ(f->width, 60);
    EXPECT_EQ(f->height, 19) << "the art's height and one more row";
    clickField(f);
    type("a");
    // Two neighbouring pixels of one colour that is not the art's show the caret to be a
    // horizontal stroke.
    EXPECT_EQ(pixel(f, 3 + kGlyph, kCaretRow), pixel(f, 3 + kGlyph + 1, kCaretRow));
    EXPECT_NE(pixel(f, 3 + kGlyph, kCaretRow), artColour(2444)) << "the caret";
    CInputControlGump* other = textField();
    // textField puts the new field on top of f; moved down to 60, it can be clicked without
    // touching f.
    other->y = 60;
    clickField(other);
    EXPECT_EQ(CGumpManager::focusGump(), other);
    EXPECT_EQ(f->artId, 2443);
    EXPECT_EQ(pixel(f, 3 + kGlyph, kCaretRow), artColour(2443)) << "no caret, the unfocused art";
}

TEST_F(InputTest, TheHoverArtShowsWhileTheMouseIsOverTheField)
{
    startInput();
    auto* f = addField(new CInputControlGump(kArtSizedField, 10, 10, parent, 2445, 2445, kInputText, 50, 1, 0, true,
                                             false, 0));
    f->hoverArt = 2446;
    // Setting the art members doesn't draw anything by itself, so Redraw must follow before a
    // pixel is read.
    f->Redraw();
    EXPECT_EQ(pixel(f, 1, 1), artColour(2445));
    // Column and row 2 of the field. The new look is read only after update, and the same holds
    // when the mouse leaves.
    moveTo(kParentX + 12, kParentY + 12);
    update();
    EXPECT_EQ(pixel(f, 1, 1), artColour(2446));
    moveTo(kParentX + 250, kParentY + 150);
    update();
    EXPECT_EQ(pixel(f, 1, 1), artColour(2445));
    f->SetText("");
    f->emptyArt = 2443;
    f->highlightArt = 2444;
    f->Redraw();
    EXPECT_EQ(pixel(f, 1, 1), artColour(2443)) << "the empty art while nothing is typed";
    f->highlighted = 1;
    f->Redraw();
    EXPECT_EQ(pixel(f, 1, 1), artColour(2444)) << "the highlight art wins";
}

TEST_F(InputTest, ACentredFieldCentresItsTextOrShortensItAndShowsItsArrow)
{
    startInput();
    auto* f = addField(new CInputControlGump(kGivenSizeField, 10, 10, parent, 60, 20, kInputList, 16, 1, 0, false,
                                             true, false));
    f->SetText("ab");
    f->Redraw();
    // Two letters take 12 of the 60 pixels, so the text starts at column 24.
    EXPECT_EQ(inkedColumns(f, kTextTop, kTextBottom, kInk).front(), (60 - 2 * kGlyph) / 2);
    EXPECT_EQ(pixel(f, 60 - 3 - 9, 1), artColour(5009)) << "the drop-down arrow";
    f->SetText("abcdefghij");  // 60 pixels: shortened with dots from the left margin
    f->Redraw();
    std::vector<int> cols = inkedColumns(f, kTextTop, kTextBottom, kInk);
    EXPECT_EQ(cols.front(), 3);
    EXPECT_LT(cols.back(), 60 - 3);
    f->disabled = 1;
    f->SetText("ab");
    f->Redraw();
    // This field has its size given and no art behind it, so a pixel where nothing was drawn reads
    // 0.
    EXPECT_EQ(pixel(f, 60 - 3 - 9, 1), 0) << "no arrow while disabled";
    EXPECT_EQ(inkedColumns(f, kTextTop, kTextBottom, kInk).front(), (60 - 2 * kGlyph) / 2);

    auto* wide = addField(new CInputControlGump(kArtSizedField, 10, 40, parent, 2445, 2445, kInputList, 16, 1, 0,
                                                false, true, 0));
    EXPECT_EQ(pixel(wide, 60 - 3 - 11, 2 + 2), artColour(2437)) << "on art 2445 the list arrow";
}

TEST_F(InputTest, TheLoginFieldHasItsFrameHoverHueAndIcon)
{
    startInput();
    auto* f = addField(new CLoginInputGump(10, 10, parent, 80, 24, kInputText, 50, 1, 0, true, false, false));
    f->iconArt = 2360;
    f->hoverHue = 33;
    f->SetText("ab");
    f->Redraw();
    EXPECT_EQ(pixel(f, 0, 0), artColour(3000));
    // The last column and row of an 80 by 24 field, so the frame reaches exactly to its far
    // corner.
    EXPECT_EQ(pixel(f, 79, 23), artColour(3008));
    EXPECT_EQ(pixel(f, 80 - 10 - 3, 2), artColour(2360)) << "the icon at the right edge";
    uint16_t plain = pixel(f, 4, 4);
    EXPECT_EQ(plain, kInk);
    moveTo(kParentX + 14, kParentY + 14);
    update();
    EXPECT_NE(pixel(f, 4, 4), plain) << "the hover hue";
    // Neither the plain ink nor the frame's middle art: the letter is still drawn at this pixel,
    // only in another colour.
    EXPECT_NE(pixel(f, 4, 4), artColour(3004));
}

TEST_F(InputTest, DisabledFieldsIgnoreKeysAndRightReleasesGoToTheParent)
{
    startInput();
    CInputControlGump* f = textField();
    clickField(f);
    type("a");
    // Disabled while the field still has the caret behind "a", so the keys that follow are refused
    // for the flag alone.
    f->disabled = 1;
    type("b");
    play("{B}{H}");
    EXPECT_STREQ(f->GetText(), "a");
    EXPECT_EQ(f->caret, 1);
    int sx = 5, sy = 5;
    f->GumpToScreenCoords(sx, sy);
    rightClick(sx, sy);
    // The release is passed on in the parent's own coordinates: 5,5 in the field plus its place at
    // 10,10.
    EXPECT_EQ(parent->calls.back(), "rbutton 15,15");
}

TEST_F(InputTest, TheUnicodeFieldTakesUnitsBeyondTheByteRangeInItsHuesColour)
{
    startInput();
    mainWindowState().unicodeWindow = true;
    auto* f = addField(new CUnicodeInputControlGump(10, 10, parent, 120, 29, kInputText, 50, 1, 902, true, false, false));
    EXPECT_FALSE(f->IsInputControlGump());
    EXPECT_TRUE(f->IsUnicodeInputControlGump());
    clickField(f);
    typeChar('a');
    typeChar(0x4E00);
    typeChar('#');  // no glyph in the UTF-16 font
    typeChar(0xE9);
    // Three units were kept, so the caret goes from 3 to 2 and Backspace removes 0x4E00 in the
    // middle, leaving the caret at 1.
    play("{L}{B}");
    EXPECT_EQ(std::u16string(f->GetText()), u"a\u00E9");
    const uint16_t colour = HueManager::GetHueEntry(902)->colors[1];
    // Glyphs stand 4 rows below the line's top, at the left margin.
    EXPECT_EQ(pixel(f, 3, 2 + 4), colour);
    // The caret "_" is a glyph like the others, drawn 2 rows lower: its last row is below the text's.
    EXPECT_EQ(inkedColumns(f, 2 + 2 + 4 + 6, 2 + 2 + 4 + 7).front(), 3 + kWideAdvance) << "the caret after one unit";
    platform::setClipboardText("caf\xC3\xA9");
    PasteClipboard();
    // The paste goes in at caret 1, between the two units already there. The bytes C3 A9 come out
    // as the one unit 00E9, which is why the text ends in two of them.
    EXPECT_EQ(std::u16string(f->GetText()), u"acaf\u00E9\u00E9") << "pasted 8-bit text, each byte its own unit";
}

// ---- picking a mobile

class MobilePick : public InputTest {
public:
    CInputControlGump* field = nullptr;
    // The field can't be typed into: its text comes from the picked mobile. Its maximum of 29 is
    // what later cuts a long name.
    void startPick()
    {
        startInput();
        field = addField(new CInputControlGump(kGivenSizeField, 10, 10, parent, 120, 20, kInputText, 29, 1, 902, false,
                                               false, false));
        field->mobileTarget = 1;
    }
    void doubleClick()
    {
        clickField(field);
        // Well inside the double-click time, so the second click completes the first.
        clock.advance(100);
        update();
        clickField(field);
    }
};

TEST_F(MobilePick, ADoubleClickPicksAMobileAndAsksTheServerItsName)
{
    // The name request goes to the test shard through the client's connection.
    const uint32_t kSeed = 11;
    // The key file and the shard's key values come from the same seed and count. The two ends need
    // matching keys, and the file must exist before NetKeys loads it.
    ASSERT_TRUE(datagen::writeKeyFile(install.file("zqkeys.dat"), kSeed, 64));
    startPick();
    ASSERT_EQ(NetKeys::loadFromInstallFolders(), KeyFileStatus::Loaded);
    shard::TestShard server(datagen::makeKeyFileValues(kSeed, 64));
    ASSERT_TRUE(server.listen());
    shard::Scenario script;
    std::string error;
    // The shard waits for the client to close, so its thread ends only after the Close further
    // down; waiting for it earlier would run into the timeout.
    ASSERT_TRUE(shard::parseScenario("accept\nseed\nlogin\nexpect 0x98\nwait-close\n", script, error)) << error;
    server.start(script);
    auto* sock = new CClientSock();
    replaceCurrentConnection(sock);
    ASSERT_TRUE(sock->Connect(platform::kLoopbackAddress, server.port()));
    auto deadline = testkit::hangGuardDeadline(std::chrono::seconds(10));
    // The connection is made in real time over the loopback, so this loop uses the steady clock
    // and not the test's own, and gives up after ten seconds instead of hanging.
    while (sock->connectPending() && std::chrono::steady_clock::now() < deadline) {
        sock->Poll();
        std::this_thread::yield();
    }
    ASSERT_TRUE(sock->isConnected());

    doubleClick();
    EXPECT_EQ(systemTexts, std::vector<std::string>{"Select a player."});
    EXPECT_TRUE(theApp().targeting());
    EXPECT_EQ(theApp().targetKind, 2);
    EXPECT_EQ(CInputControlGump::targetField(), field);
    EXPECT_EQ(parent->calls.back(), "activate");
    ASSERT_TRUE(theApp().targetCallback);

    TargetPick pick;
    pick.kind = TargetPick::WorldObject;
    pick.serial = 0x00001234;
    pick.isMobile = true;
    theApp().targetCallback(&pick);
    // The serial is kept in number at once, while the text is a placeholder until the server has
    // sent the name.
    EXPECT_EQ(field->number, 0x1234);
    EXPECT_STREQ(field->GetText(), "(mobile)");
    EXPECT_EQ(parent->calls.back(), "changed");
    EXPECT_FALSE(theApp().targeting());
    EXPECT_EQ(theApp().targetKind, 0);

    sock->Poll();
    sock->Close();
    ASSERT_TRUE(server.wait(5000)) << server.failure();
    std::vector<shard::Bytes> got = server.received();
    ASSERT_EQ(got.size(), 1u);
    // The packet id, its whole length of 7 in two bytes and then the serial 0x1234 in four, high
    // byte first.
    EXPECT_EQ(got[0], (shard::Bytes{0x98, 0x00, 0x07, 0x00, 0x00, 0x12, 0x34}));

    // The server's answer (0x98) lands in the field that asked, as much as its 29 characters hold;
    // then nothing is pending any more.
    ASSERT_EQ(CInputControlGump::nameRequestField(), field);
    // Returns true only while a field waits for a name. The first answer ends the wait, so a
    // second one is turned away and can't overwrite the text.
    EXPECT_TRUE(CInputControlGump::TakeName("Corvessa of the Green Vale, the Far-Travelled"));
    EXPECT_STREQ(field->GetText(), "Corvessa of the Green Vale, t");
    EXPECT_FALSE(CInputControlGump::TakeName("again"));
    EXPECT_STREQ(field->GetText(), "Corvessa of the Green Vale, t");
}

TEST_F(MobilePick, ACancelledTargetOrAFieldThatWentForgetsTheNameRequest)
{
    startPick();
    doubleClick();
    TargetPick pick;
    pick.kind = TargetPick::WorldObject;
    pick.serial = 0x00001234;
    pick.isMobile = true;
    theApp().targetCallback(&pick);
    // No shard runs in this test: the field counts as waiting from the pick on, whether or not an
    // answer can ever come.
    ASSERT_EQ(CInputControlGump::nameRequestField(), field);
    gumpNetHooks().clearPendingNameRequest();
    EXPECT_EQ(CInputControlGump::nameRequestField(), nullptr);
    EXPECT_FALSE(CInputControlGump::TakeName("late"));
    // Only the wait is forgotten; the placeholder from the pick stays in the field.
    EXPECT_STREQ(field->GetText(), "(mobile)");
}

TEST_F(MobilePick, SomethingElseIsNotAMobileAndLeavesTheFieldAlone)
{
    startPick();
    // Known text that must survive both the start of the target and the wrong pick.
    field->SetText("before");
    doubleClick();
    TargetPick pick;
    pick.kind = TargetPick::LandTile;
    theApp().targetCallback(&pick);
    EXPECT_EQ(systemTexts, (std::vector<std::string>{"Select a player.", "Not a mobile."}));
    EXPECT_STREQ(field->GetText(), "before");
    EXPECT_FALSE(theApp().targeting());

    // A mobile picked after the field went is "Not a mobile." too.
    doubleClick();
    delete field;
    pick.isMobile = true;
    theApp().targetCallback(&pick);
    EXPECT_EQ(systemTexts.back(), "Not a mobile.");
}

TEST_F(MobilePick, WhileATargetIsUpADoubleClickOnlyActivates)
{
    startPick();
    // A target begun by something else. The double click must not replace it or claim it for the
    // field, though the parent still hears "activate".
    theApp().BeginTarget();
    doubleClick();
    EXPECT_TRUE(systemTexts.empty());
    EXPECT_EQ(CInputControlGump::targetField(), nullptr);
    EXPECT_EQ(parent->calls.back(), "activate");
}

TEST_F(MobilePick, PressesFartherApartThanTheDoubleClickTimeAreTwoClicks)
{
    startPick();
    clickField(field);
    clock.advance(platform::doubleClickTime() + 1);
    update();
    clickField(field);
    EXPECT_TRUE(systemTexts.empty());
    EXPECT_EQ(std::count(parent->calls.begin(), parent->calls.end(), "activate"), 0);

    // Lets the click just made run out, so the press below starts afresh and is not taken for its
    // second half.
    clock.advance(platform::doubleClickTime() + 1);
    update();
    // Held past the double-click time: a long press, which ends the pending click.
    int sx = 2, sy = 2;
    field->GumpToScreenCoords(sx, sy);
    press(sx, sy);
    clock.advance(platform::doubleClickTime() + 1);
    update();
    // Once the press has outlasted the double-click time it counts as a drag, so its release
    // leaves no first click for the next one to pair with.
    EXPECT_EQ(field->clicks.dragging(), true);
    release(sx, sy);
    clickField(field);
    EXPECT_EQ(std::count(parent->calls.begin(), parent->calls.end(), "activate"), 0);
}

}  // namespace
}  // namespace gumptest
