// GenericGump: a window the server describes in its layout language: the elements of the current
// page painted into one picture, buttons, check boxes, radios and text entries handled in place,
// pages and groups, and the reply that the server gets when a reply button is released or the
// window is closed; and GetCellScreenPosition, the screen point of a map cell.
#pragma once

#include "base/rect.h"
#include "gump/core/gump.h"
#include "gump/server/generic_layout.h"

#include <cstdint>
#include <string>
#include <vector>

// What one generic gump may cost, and all of them together. A gump is charged its largest picture
// (the farthest corner of its elements on any page, within kLayoutSizeLimit a side, two bytes a
// pixel) and kGenericWindowCharge for itself; the open ones together stay within
// kGenericMemoryBudget. One full paint of a gump covers the areas of its elements (cut to the
// largest picture), at most kGenericPaintBudget pixels. A message past either is refused with a log
// line (OpenGenericGump).
constexpr uint64_t kGenericPaintBudget = uint64_t{4} * kLayoutSizeLimit * kLayoutSizeLimit;
constexpr uint64_t kGenericWindowCharge = 64 * 1024;
constexpr uint64_t kGenericMemoryBudget = 32 * 1024 * 1024;

struct GenericGumpCost {
    uint64_t pictureBytes = 0;  // the largest picture's
    uint64_t paintPixels = 0;   // what one full paint covers
    uint64_t charge() const { return pictureBytes + kGenericWindowCharge; }
};
// Fills in the sizes the layout does not give (of the art, the static art item or the measured
// line), as the gump does, and returns the layout's cost.
GenericGumpCost MeasureGenericLayout(GenericLayout& layout);

class GenericGump : public CGump {
public:
    // Parses the layout (the lines are copied), paints the first page and links itself at the top.
    GenericGump(int x, int y, const std::string& layout, const std::vector<std::u16string>& lines, uint32_t serial,
                uint32_t gumpId);
    // The same for a layout already parsed and measured (MeasureGenericLayout).
    GenericGump(int x, int y, GenericLayout&& measured, const GenericGumpCost& cost, uint32_t serial, uint32_t gumpId);
    ~GenericGump() override;

    // What the open generic gumps are charged together.
    static uint64_t chargedTogether();

    // Sends the reply with the button id (nothing for serial 0 or without a connection).
    void SendReply(uint32_t buttonId);
    // The active text entry stops being active; the page is painted again.
    void EndTextEntry();
    // Paints the picture again from the elements shown on the current page.
    void Rebuild();
    // Paints again only the part of the picture inside `area` (gump coordinates): what a press, a
    // switch or a typed letter changed. The pixels are those a whole Rebuild gives.
    void Repaint(const Rect& area);
    // The part of the picture the last paint covered.
    const Rect& lastPaint() const { return m_lastPaint; }

    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnKeyPress(uint32_t code) override;
    void CommitFocus() override { EndTextEntry(); }
    bool IsGenericGump() const override { return true; }
    bool IsClosedByCloseGumps() const override { return m_layout.closedByCloseAll; }

    const GenericLayout& layout() const { return m_layout; }
    GenericLayout& layout() { return m_layout; }
    // The element under a point of the gump (the deepest shown one), -1 for none.
    int ElementAt(int x, int y) const;

    int currentPage = 1;
    bool mouseDown = false;
    int pressX = 0;
    int pressY = 0;
    uint32_t serial = 0;
    uint32_t gumpId = 0;
    int pressedElement = -1;
    int activeEntry = -1;

private:
    void init(const GenericGumpCost& cost);
    int hit(int index, int px, int py) const;
    bool inside(const LayoutElement& e, int px, int py) const;
    // Paints the element into `target`, whose top-left corner stands at (ox, oy) of the gump.
    void paint(const LayoutElement& e, GumpBitmap* target, int ox, int oy);
    // The rectangle the element's pixels may cover (a button's or switch's second art included).
    Rect extent(const LayoutElement& e) const;
    void repaintElement(int index) { Repaint(extent(m_layout.elements[static_cast<size_t>(index)])); }
    void release(int index, int px, int py, bool& deleted);
    template <class Fn>
    void forEachShown(int first, Fn& fn) const;

    GenericLayout m_layout;
    uint64_t m_charge = 0;
    Rect m_lastPaint;
};

// Opens the window the server's generic gump message describes; null for a malformed message or
// one past the budgets above (with a log line).
GenericGump* OpenGenericGump(const PacketView& message);

// The screen point of map cell (x, y) at height 0, for markers over the map: the cell's ground point
// less the view scroll, 20 pixels down.
void GetCellScreenPosition(int mapX, int mapY, int& screenX, int& screenY);
