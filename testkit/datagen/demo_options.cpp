/*
 * Builds two independent things for the options window: the list of text lines that describes its
 * pages, and the pictures of its tabs, buttons, sliders, scroll bar, boxes and lists. For the art,
 * addDemoOptionsArt walks the ids from demoOptionsGumpIds, has demoOptionsGumpPicture draw each
 * one, encodes the result and appends it to the caller's list. The tab and button tables feed both
 * the id list and the drawing, so a new row there reaches both. The other ids are written out by
 * hand in the two functions and must be kept in step: an id that is listed but not drawn would be
 * encoded as an empty picture.
 */
#include "datagen/demo_options.h"

#include "datagen/text_stamp.h"

#include <algorithm>

namespace datagen {

namespace {

// ---- the layout text ------------------------------------------------------------------------

// The layout language: "##", "#TABn", heading, description, then label and kind line pairs.
const char* const kLayout[] = {
    "Some of your changes take effect the next time you start the game.",
    "##", "#TAB0", "General",
    "How you move and fight, and how the game arranges its windows.",
    "Walk to a place by clicking on it", "#CHECKBOX %AllowPathfind",
    "Hold Tab for war mode (else each press of Tab switches it)", "#CHECKBOX %HoldTabForCombat",
    "Open each container a little below the last one", "#CHECKBOX %OffsetGumps",
    "Arrange minimised windows along the left edge", "#CHECKBOX %AutoArrangeMinimized",
    "Skip frames when the game falls behind", "#CHECKBOX %FrameSkipping",
    "See through what stands between you and the camera", "#CHECKBOX %UseCircleTrans",
    "Size of the see-through circle", "#SLIDER [32-160] %CircleTransRadius",
    "Show the names of characters as they come into view", "#CHECKBOX %ShowIncomingNames",
    "##", "#TAB1", "Sound",
    "Sound effects and music. Changes are heard once you press Apply.",
    "Sound effects", "#CHECKBOX %Sound",
    "Music", "#CHECKBOX %Music",
    "Footsteps", "#CHECKBOX %Footsteps",
    "Volume of the sound effects", "#SLIDER [0-255] %SoundVol",
    "Volume of the music", "#SLIDER [0-255] %MusicVol",
    "Swap the left and right speakers (at the next start)", "#CHECKBOX %ReverseSpeakers$",
    "##", "#TAB2", "Display",
    "The size of the game area and the screen, and how the world is lit.",
    "Size of the game area (at the next start)", "#RADIO [640x480|800x600] %GamePlayWindowSize",
    "Screen size in full screen", "#RADIO [640x480|800x600|1024x768] %FullScreenRes",
    "Play in full screen", "#CHECKBOX %FullScreen",
    "Coloured light from lamps and fires", "#CHECKBOX %ColoredLighting",
    "Shaded letters in the bitmap fonts", "#CHECKBOX %ShadedFonts",
    "##", "#TAB3", "Text",
    "The colours and font of what you say, and how long words stay above heads.",
    "Colour of your speech", "#HUE %%SpeechHue",
    "Colour of your emotes", "#HUE %%EmoteHue",
    "Font of the text above heads", "#UNIFONT %BarkFontNumber",
    "Long lines stay longer above heads", "#CHECKBOX %ScaleBarkTimes",
    "How long text stays above heads (percent)", "#SLIDER [50-300] %BarkTimeModifier",
    "Show tooltips", "#CHECKBOX %UseToolTips",
    "Colour of the tooltips' text", "#COLOR %ToolTipTextColor",
    "##", "#TAB4", "Macros",
    "New makes a macro. Click the key box and press the key, tick its modifiers and choose up to ten "
    "actions. The arrows go through your macros.",
    "Key", "#DUMMY",
    "with", "#DUMMY",
    "Shift", "#DUMMY",
    "Alt", "#DUMMY",
    "Ctrl", "#DUMMY",
    "Actions", "#DUMMY",
    "##", "#TAB5", "Help",
    "The help that appears when the mouse rests on something.",
    "Show help when the mouse rests", "#CHECKBOX %PopupHelpEnabled",
    "Keep the help where it first appeared", "#CHECKBOX %PopupHelpSticky",
    "Keep the help until the mouse moves on", "#CHECKBOX %PopupHelpPersistant",
    "Wait before the help shows (milliseconds)", "#SLIDER [0-3000] %PopupHelpPreDelay",
    "Colour of the help text", "#COLOR %PopupHelpTextColor",
    "Font of the help text", "#UNIFONT %PopupHelpTextFont",
    "##", "#TAB6", "Chat",
    "The colours and the font of the chat window. Scroll for more.",
    "Your lines", "#COLOR %ChatColorSelfText",
    "Your name", "#COLOR %ChatColorSelfName",
    "Other people's lines", "#COLOR %ChatColorText",
    "Other people's names", "#COLOR %ChatColorName",
    "Lines of moderators", "#COLOR %ChatColorOpsText",
    "Names of moderators", "#COLOR %ChatColorOpsName",
    "Lines of muted people", "#COLOR %ChatColorMutedText",
    "Names of muted people", "#COLOR %ChatColorMutedName",
    "System messages", "#COLOR %ChatColorSystemMessage",
    "Menu entries", "#COLOR %ChatColorMenuOption",
    "What you type", "#COLOR %ChatColorInput",
    "Behind the lines", "#COLOR %ChatColorTextBackground",
    "Behind what you type", "#COLOR %ChatColorInputBackground",
    "Behind the list of people", "#COLOR %ChatColorUserListBackground",
    "Behind the conference menu", "#COLOR %ChatColorConferenceMenuBackground",
    "Behind the command menu", "#COLOR %ChatColorCommandMenuBackground",
    "Behind questions", "#COLOR %ChatColorDialogBackground",
    "Font of the chat", "#UNIFONT %ChatFontNumber",
    "##", "#TAB7", "Names",
    "The colours that show who others are when you highlight them.",
    "Innocent", "#HUE %HighlightColorInnocent",
    "Friend", "#HUE %HighlightColorFriend",
    "Can be attacked", "#HUE %HighlightColorCanAttack",
    "Criminal", "#HUE %HighlightColorCriminal",
    "Enemy", "#HUE %HighlightColorEnemy",
    "Murderer", "#HUE %HighlightColorMurderer",
    "Ask the server who a character is", "#CHECKBOX %NotorietyQuery",
    "##", "#TAB8", "Journal",
    "The journal file, reports of your skills, and translation.",
    "Save the journal to a file", "#CHECKBOX %SaveJournal",
    "Save the journal in UTF-16", "#CHECKBOX %JournalSaveUnicode",
    "Report changes of your statistics", "#CHECKBOX %StatReport",
    "Report skill changes of at least (tenths)", "#SLIDER [1-100] %SkillReportDiff",
    "Translate speech with the translation server", "#CHECKBOX %TranslationServer",
    "Translate what others say at once", "#CHECKBOX %TranslationServerAutomatic",
    "##", "#TAB9", "Filters",
    "Words on the profanity list are masked in speech. To ignore someone, double click (new) and "
    "then the character.",
    // The tab's captions stand at fixed places: the third, after the password-lock box, has the 138
    // pixels up to the change-password button (which stands before the fourth).
    "Profanity filter", "#DUMMY",
    "Ignore list", "#DUMMY",
    "Password lock", "#DUMMY",
    "Change password", "#DUMMY",
    "#END",
};

// ---- the art --------------------------------------------------------------------------------

constexpr uint16_t kInk = rgb555(3, 2, 1);
// The face of the selected tab, light enough for the dark ink of its name.
constexpr uint16_t kParchment = rgb555(25, 23, 17);
// A 15-bit colour with channels from 0 to 31, unlike the palette index of the same name in
// demomobiles. It is darker than the buttons' resting face (16, 10, 5), so it serves as the
// pressed look.
constexpr uint16_t kLeather = rgb555(13, 8, 4);
// Lighter than the resting face, so it marks hovering, the lit top edge of a button and the scroll
// and slider thumbs.
constexpr uint16_t kLeatherLight = rgb555(19, 13, 7);
constexpr uint16_t kRim = rgb555(6, 4, 2);
constexpr uint16_t kWhite = rgb555(30, 30, 28);

// Tab i's selected and unselected art, and its name.
constexpr int32_t kTabArts[10][2] = {{217, 218}, {219, 220}, {221, 222}, {223, 224}, {236, 237},
                                     {225, 226}, {227, 228}, {229, 230}, {231, 232}, {234, 235}};
// Indexed like kTabArts, and in the order of the "#TABn" sections of the layout, so the three must
// be reordered together. The art ids themselves are not in tab order: Macros, tab 4, has 236 and
// 237. No name may be shorter than four letters, because tab() may split it after the fourth.
const char* const kTabNames[10] = {"General", "Sound", "Display", "Text", "Macros",
                                   "Help", "Chat", "Names", "Journal", "Filters"};

// A labelled button's up, down and hover arts, its size and its label.
struct LabelledButton {
    // The ids have no common order from button to button (Cancel is 243, 241, 242 but Apply is
    // 239, 240, 238), so each row spells out all three.
    int32_t up, down, hover;
    int width, height;
    // Only drawn, never used to find a button: "Cancel" stands in two rows of different width,
    // told apart by their ids.
    const char* label;
};
const LabelledButton kButtons[] = {
    {243, 241, 242, 80, 22, "Cancel"}, {239, 240, 238, 80, 22, "Apply"},  {246, 244, 245, 80, 22, "Defaults"},
    {249, 248, 247, 80, 22, "Okay"},   {2460, 2461, 2462, 48, 20, "New"},  {2463, 2464, 2465, 48, 20, "Delete"},
    {2466, 2467, 2468, 48, 20, "Prev"}, {2469, 2470, 2471, 48, 20, "Next"}, {2450, 2451, 2452, 60, 22, "OK"},
    {2455, 2454, 2453, 60, 22, "Cancel"}, {2472, 2473, 2474, 26, 22, "..."},
};

// All three looks share the size and the place of the label, so only colours change when the
// window swaps one art for another.
Picture button(const LabelledButton& b, int look)  // 0 up, 1 down, 2 hover
{
    uint16_t face = look == 1 ? kLeather : look == 2 ? kLeatherLight : rgb555(16, 10, 5);
    Picture p(b.width, b.height, face);
    rim(p, kRim);
    // The row just under the top rim is the highlight. When pressed it takes the rim's colour
    // instead, which thickens the dark edge and makes the face look sunk. The corners are left to
    // the rim.
    for (int x = 1; x < b.width - 1; ++x) p.set(x, 1, look == 1 ? kRim : kLeatherLight);
    stamp().centred(p, b.label, look == 1 ? rgb555(24, 22, 16) : kWhite);
    return p;
}

// Draws tab i at 47 x 62 in either state; i must be 0 to 9, as it indexes kTabNames unchecked.
Picture tab(int i, bool selected)
{
    Picture p(47, 62, selected ? kParchment : kLeather);
    rim(p, kRim);
    // The name stands across the tab, in two rows when it does not fit one.
    Stamp small(9);
    std::string name = kTabNames[i];
    uint16_t colour = selected ? kInk : rgb555(26, 22, 14);
    // 43 leaves at least two pixels free on each side of the 47, so the name stays clear of the
    // rim.
    if (small.width(name) <= 43) {
        small.draw(p, name, (47 - small.width(name)) / 2, 35, colour);
    } else {
        // The cut is always after four letters, whatever the word: "Journal" would become "Jour"
        // above "nal". Each half is centred by its own width, and the rows at 29 and 41 lie either
        // side of the single row's 35.
        std::string a = name.substr(0, 4), b = name.substr(4);
        small.draw(p, a, (47 - small.width(a)) / 2, 29, colour);
        small.draw(p, b, (47 - small.width(b)) / 2, 41, colour);
    }
    return p;
}

// A field of `w` x `h`: a light well with a dark rim.
Picture field(int w, int h)
{
    Picture p(w, h, rgb555(29, 28, 24));
    rim(p, kRim);
    return p;
}

// The scroll bar is 15 pixels wide, so that it stands between the list and the right tabs.
constexpr int kBarWidth = 15;

// One triangle serves both directions. Row 0 is the one-pixel tip at column 7, the middle of the
// 15, and row 4 is the base from 3 to 11. Pointing up, the tip is at y 5 and the base at y 9;
// pointing down, the same rows are filled in reverse, so both arrows sit at the same height.
Picture arrow(bool up, bool down)
{
    Picture p(kBarWidth, 15, down ? kLeather : rgb555(16, 10, 5));
    rim(p, kRim);
    for (int row = 0; row < 5; ++row)
        for (int x = 7 - row; x <= 7 + row; ++x) p.set(x, up ? 5 + row : 9 - row, kWhite);
    return p;
}

// With an even width the tip is two pixels, columns 3 and 4, and the base in row 3 fills all eight
// columns. That leaves no room for a rim, so hovering shows in the background alone.
Picture smallArrow(bool up, bool hover)
{
    Picture p(8, 10, hover ? kLeatherLight : rgb555(16, 10, 5));
    for (int row = 0; row < 4; ++row)
        for (int x = 3 - row; x <= 4 + row; ++x) p.set(x, up ? 3 + row : 6 - row, kWhite);
    return p;
}

Picture checkBox(bool on, bool hover)
{
    Picture p(22, 22, hover ? rgb555(30, 29, 26) : rgb555(28, 27, 23));
    rim(p, kRim);
    if (on)
        for (int d = 0; d < 12; ++d) {
            // Each stroke is two pixels wide so that the diagonal looks solid. The first runs from
            // (5, 5) to (17, 16), the second from (17, 5) to (5, 16), which keeps the cross clear
            // of the rim.
            p.set(5 + d, 5 + d, kInk), p.set(6 + d, 5 + d, kInk);
            p.set(16 - d, 5 + d, kInk), p.set(17 - d, 5 + d, kInk);
        }
    return p;
}

// Only the left and right edges are dark. Without a top or bottom line, pieces of the same width
// can stand above each other with no seam between them.
Picture listPiece(int width, int height, uint16_t colour)
{
    Picture p(width, height, colour);
    for (int y = 0; y < height; ++y) p.set(0, y, kRim), p.set(width - 1, y, kRim);
    return p;
}

}  // namespace

// Returns one string for each entry of kLayout, in order and with the closing "#END". The position
// of an entry carries its meaning (label, then kind), so a missing comma in the table, which joins
// two neighbouring literals, would shift every later pair of that section.
std::vector<std::u16string> demoOptionsLayout()
{
    std::vector<std::u16string> texts;
    for (const char* line : kLayout) {
        std::string s(line);
        // Each char is widened to one 16-bit unit with no decoding, which is right for plain ASCII
        // only. Keep the layout's texts to ASCII, or convert them properly here.
        texts.emplace_back(s.begin(), s.end());
    }
    return texts;
}

// The complete list of ids to write, each of which demoOptionsGumpPicture must know how to draw.
std::vector<int32_t> demoOptionsGumpIds()
{
    std::vector<int32_t> ids = {202, 203, 208, 209, 212, 213, 214, 215, 216, 5000, 5001};
    for (const auto& pair : kTabArts) ids.insert(ids.end(), {pair[0], pair[1]});
    for (const LabelledButton& b : kButtons) ids.insert(ids.end(), {b.up, b.down, b.hover});
    for (int32_t id = 250; id <= 257; ++id) ids.push_back(id);
    for (int32_t id = 2151; id <= 2154; ++id) ids.push_back(id);
    for (int32_t id : {2430, 2431, 2433, 2434, 2435, 2436, 2437, 2438, 2440, 2443, 2445, 2446, 5031}) ids.push_back(id);
    for (int32_t id = 2480; id <= 2489; ++id) ids.push_back(id);
    // Sorting comes first because unique only drops equal neighbours. An id given both by hand and
    // in a table would otherwise be encoded twice.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

// Looks in the tab table, then the button table, then the fixed ids, so a table row wins over a
// case with the same number. For example, 236 is found at row 4, column 0, which is the selected
// Macros tab.
Picture demoOptionsGumpPicture(int32_t id)
{
    for (int i = 0; i < 10; ++i)
        for (int s = 0; s < 2; ++s)
            if (kTabArts[i][s] == id) return tab(i, s == 0);
    for (const LabelledButton& b : kButtons) {
        if (id == b.up) return button(b, 0);
        if (id == b.down) return button(b, 1);
        if (id == b.hover) return button(b, 2);
    }
    switch (id) {
    case 202:
    case 203: return Picture(41, 4, kLeather);  // the two tab columns: only their widths are used
    case 208:
    case 209: {
        Picture p(16, 16);
        // Circles drawn over each other from the outside in: a dark disc, a light well that leaves
        // a two-pixel ring of it, and for 209 the dot of the chosen state.
        p.fillEllipse(8, 8, 7, 7, kRim);
        p.fillEllipse(8, 8, 5, 5, rgb555(29, 28, 24));
        if (id == 209) p.fillEllipse(8, 8, 3, 3, kInk);
        return p;
    }
    case 212: {
        // The swatch's frame; its transparent inside shows the colour.
        Picture p(22, 16, kRim);
        // Leaves a border of two pixels on every side: 22 - 4 = 18 across and 16 - 4 = 12 down.
        p.fillRect(2, 2, 18, 12, 0);
        return p;
    }
    case 213:
    case 215: {
        Picture p(8, 16);
        // The ends mirror each other. The rail of 213 fills columns 3 to 7 and that of 215 columns
        // 0 to 4, so each reaches the edge where the middle piece joins, with the upright stop on
        // the outer side. The rail's rows, 6 to 9 with leather in 7 and 8, must match those of 214
        // or the joint would show.
        p.fillRect(id == 213 ? 3 : 0, 6, 5, 4, kRim);
        p.fillRect(id == 213 ? 3 : 0, 7, 5, 2, kLeather);
        p.fillRect(id == 213 ? 2 : 5, 3, 1, 10, kRim);
        return p;
    }
    case 214: {
        // Three of these between the two ends make a bar of 106 pixels: the profession screen's
        // sliders move their 10-pixel thumb over positions 0 to 96, so the thumb's whole way lies
        // on the bar and the bar ends inside the screen's frame.
        Picture p(30, 16);
        p.fillRect(0, 6, 30, 4, kRim);
        p.fillRect(0, 7, 30, 2, kLeather);
        return p;
    }
    case 216: {
        // As high as the rail pieces, 16, so that at the same top it covers the rail evenly; its
        // width of 10 is the thumb width that the bar's 106 pixels are reckoned from.
        Picture p(10, 16, kLeatherLight);
        rim(p, kRim);
        return p;
    }
    case 250:
    case 251: return arrow(true, id == 251);
    case 252:
    case 253: return arrow(false, id == 253);
    case 254: {
        Picture p(kBarWidth, 20, kLeatherLight);
        rim(p, kRim);
        return p;
    }
    case 255:
    case 257: {
        Picture p(kBarWidth, 15, kLeather);
        rim(p, kRim);
        return p;
    }
    // The rimless top and bottom let this piece repeat down a bar of any length.
    case 256: return listPiece(kBarWidth, 40, rgb555(20, 17, 11));
    case 5000:
    case 5001: return Picture(8, 8, kLeather);  // the window's own numbers: only their presence counts
    case 2151:
    // In both pairs the even id is the hover look: 2152 for the empty box, 2154 for the ticked
    // one.
    case 2152: return checkBox(false, id == 2152);
    case 2153:
    case 2154: return checkBox(true, id == 2154);
    case 2430:  // the word list's filled rows and its background
    // The light colour marks the filled rows. Here they are the first id of the pair, 2430, but in
    // the next pair the second, 2434, so the two tests are not alike.
    case 2431: return listPiece(160, 104, id == 2430 ? rgb555(29, 28, 24) : rgb555(23, 21, 15));
    case 2433:  // the ignore list's background and filled rows
    case 2434: return listPiece(160, 96, id == 2434 ? rgb555(29, 28, 24) : rgb555(23, 21, 15));
    case 2435:
    case 2436: return smallArrow(true, id == 2436);
    case 2437:
    case 2438: return smallArrow(false, id == 2438);
    case 2440: return field(120, 22);
    case 2443: return field(66, 22);
    // The macro rows' action and argument fields: 22 rows, the row's height below the fields' top
    // (4), so that font 1 inside the fields' margins keeps its descenders ("Say", "Delay").
    case 2445: return field(120, 22);
    // The two widths, 120 and 140, return in the drop-down lists 2480 to 2484 and 2485 to 2489, so
    // a list is as wide as its field.
    case 2446: return field(140, 22);
    case 5031: return Picture(136, 16, rgb555(29, 28, 24));  // one row of the ignore list
    default: break;
    }
    if (id >= 2480 && id <= 2489) {
        // The drop-down lists of the macro rows: a top, three middle pieces and a bottom.
        int width = id < 2485 ? 120 : 140;
        // Both sets of five share this count from 0 to 4. For example, 2484 gives piece 4, a
        // bottom of 120 x 4, and 2487 gives piece 2, a middle of 140 x 16.
        int piece = (id - 2480) % 5;
        return listPiece(width, piece == 0 || piece == 4 ? 4 : 16, rgb555(29, 28, 24));
    }
    // An unknown id gives an empty picture and no error, so a forgotten case shows up only as
    // missing art.
    return Picture();
}

// Appends behind whatever the list already holds and does not look for ids that are there already,
// so call it once for each list.
void addDemoOptionsArt(std::vector<Item>& gumps)
{
    for (int32_t id : demoOptionsGumpIds()) {
        GumpArtItemBytes g = encodeGumpArt(demoOptionsGumpPicture(id));
        gumps.push_back(Item{id, g.bytes, g.extra});
    }
}

}  // namespace datagen
