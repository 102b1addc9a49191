// GenericGump: a window the server describes in its layout language: the elements of the current
// page painted into one picture, buttons, check boxes, radios and text entries handled in place,
// pages and groups, and the reply that the server gets when a reply button is released or the
// window is closed; and GetCellScreenPosition, the screen point of a map cell.
#pragma once

#include "gump/generic_layout.h"
#include "gump/gump.h"

#include <cstdint>
#include <string>
#include <vector>

class GenericGump : public CGump {
public:
    // Parses the layout (the lines are copied), paints the first page and links itself at the top.
    GenericGump(int x, int y, const std::string& layout, const std::vector<std::u16string>& lines, uint32_t serial,
                uint32_t gumpId);
    ~GenericGump() override;

    // Sends the reply with the button id (nothing for serial 0 or without a connection).
    void SendReply(uint32_t buttonId);
    // The active text entry stops being active; the page is painted again.
    void EndTextEntry();
    // Paints the picture again from the elements shown on the current page.
    void Rebuild();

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
    void measure();
    int hit(int index, int px, int py) const;
    bool inside(const LayoutElement& e, int px, int py) const;
    void paint(const LayoutElement& e, GumpBitmap* picture);
    void release(int index, int px, int py, bool& deleted);
    template <class Fn>
    void forEachShown(int first, Fn& fn) const;

    GenericLayout m_layout;
};

// Opens the window the server's generic gump message describes; null for a malformed message.
GenericGump* OpenGenericGump(const PacketView& message);

// The screen point of map cell (x, y) at height 0, for markers over the map: the cell's ground point
// less the view scroll, 20 pixels down.
void GetCellScreenPosition(int mapX, int mapY, int& screenX, int& screenY);
