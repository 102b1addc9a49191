// The layout language of server-described gumps: the body of the server's generic gump message
// (serial, gump id, position, layout text and UTF-16 lines) read with bounded readers, the layout
// text parsed into a tree of elements spread over pages and nested in groups, and the reply that
// reports the pressed button, the switches that are on and the texts of the entries.
#pragma once

#include "net/packet_manager.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class LayoutKind : uint8_t {
    Group = 0,
    GumpPic = 1,
    TilePic = 2,
    ResizePic = 3,
    Text = 4,
    Button = 5,
    CheckBox = 6,
    Radio = 7,
    TextEntry = 8,
    CroppedText = 9,
};

// Limits on what the server's layout makes. Coordinates are clamped to +-kLayoutCoordinateLimit,
// sizes to 0..kLayoutSizeLimit; elements past kMaxLayoutElements or nested deeper than
// kMaxGroupDepth are not made; texts are cut (an entry's to the 239 units its reply may carry).
constexpr int kMaxLayoutElements = 1024;
constexpr int kMaxGroupDepth = 32;
constexpr int kLayoutCoordinateLimit = 4096;
constexpr int kLayoutSizeLimit = 2048;
constexpr size_t kMaxEntryUnits = 239;
constexpr size_t kMaxLayoutTextUnits = 1024;
constexpr size_t kMaxLayoutBlock = 1023;

// Button flags: a reply button (type not 0) and a page button (parameter not 0).
constexpr int kReplyButton = 1;
constexpr int kPageButton = 2;

struct LayoutElement {
    int container = -1;  // the element it belongs to (a group), -1 at top level
    int firstChild = -1;
    int lastChild = -1;
    int nextSibling = -1;
    int depth = 0;        // 0 at top level
    int page = 0;         // 0: on every page of its container
    int currentPage = 1;  // a group's own page, by which its children are shown
    int group = 0;        // the group current when it was made
    int x = 0, y = 0, width = 0, height = 0;
    int art = 0;        // gump art; a switch's off art; a tile's graphic; a text's hue
    int secondArt = 0;  // a button's down art; a switch's on art
    LayoutKind kind = LayoutKind::Group;
    std::u16string text;
    int buttonFlags = 0;
    int id = 0;         // button, switch or entry id
    int parameter = 0;  // a page button's page; a switch's initial state
    int state = 0;      // 1: pressed button, switch on, active entry
};

struct GenericLayout {
    bool movable = true;
    bool closable = true;
    bool closedByCloseAll = true;
    std::vector<LayoutElement> elements;
    int firstTopLevel = -1;
    int lastTopLevel = -1;
    int dropped = 0;  // elements not made: no container, too many, too deep

    // An element is shown: page 0 or the current page of its container (the gump's at top level).
    bool shown(const LayoutElement& e, int gumpPage) const
    {
        int page = e.container < 0 ? gumpPage : elements[static_cast<size_t>(e.container)].currentPage;
        return e.page == 0 || e.page == page;
    }
};

// Parses the layout text (up to `length` bytes or its first 0 byte) with the lines its texts take.
// Unknown commands are ignored; a line index outside the lines gives an empty text.
void ParseGenericLayout(const char* layout, size_t length, const std::vector<std::u16string>& lines,
                        GenericLayout& out);

// The server's generic gump message, read.
struct GenericGumpMessage {
    uint32_t serial = 0;
    uint32_t gumpId = 0;
    int32_t x = 0;
    int32_t y = 0;
    std::string layout;
    std::vector<std::u16string> lines;
};
// Reads the message (serial, gump id, x, y, the layout's 16-bit length and bytes, the 16-bit line
// count and each line's 16-bit length and big-endian units); false for one that ends early.
bool DecodeGenericGumpMessage(const PacketView& message, GenericGumpMessage& out);

// The reply: serial, gump id, button id, the switches that are on and every entry's id and text,
// in the tree's order (each element after its subtree). The entries stop where the next would not
// fit a message's 16-bit length. The length field is filled in.
void BuildGenericGumpReply(PacketBuffer& b, uint32_t serial, uint32_t gumpId, uint32_t buttonId,
                           const GenericLayout& layout);
constexpr uint32_t kGenericGumpReplyCap = kMaxPacketLength;

// Calls fn(index) for every element in the reply's order (children's subtrees, then the element).
template <class Fn>
void ForEachLayoutElementPostOrder(const GenericLayout& layout, Fn fn)
{
    struct Walk {
        const GenericLayout& l;
        Fn& f;
        void run(int first)
        {
            for (int i = first; i >= 0; i = l.elements[static_cast<size_t>(i)].nextSibling) {
                run(l.elements[static_cast<size_t>(i)].firstChild);
                f(i);
            }
        }
    };
    Walk{layout, fn}.run(layout.firstTopLevel);
}
