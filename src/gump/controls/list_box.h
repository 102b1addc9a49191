// The pop-up lists of list fields: CListBoxControlGump opens under a field while the mouse button is
// held and picks the row the button is released on; CDropDownListBoxGump, on a framed background,
// picks on the next press. Rows are 14 pixels high; a list of more rows than it shows scrolls while
// the mouse is held above or below it.
#pragma once

#include "gump/core/gump.h"

#include <cstdint>

class CInputControlGump;

class CListBoxControlGump : public CGump {
public:
    static constexpr int kMaxItems = 100;
    static constexpr int kTextBytes = 41;  // 40 characters and the terminating 0
    static constexpr int kRowHeight = 14;

    // The width and height given are not used: the list is as wide as the art (its top piece) and as
    // high as its top and bottom pieces; it grows with its rows. It starts hidden. The creator fills
    // it, calls Redraw(-1), shows it, links it at the top, sets ownerField, gives it the capture and
    // sends it one OnMouseDrag with the mouse position.
    CListBoxControlGump(int x, int y, int32_t art, int width, int height, int font, int hue, int visibleRows);
    ~CListBoxControlGump() override;

    // Refused once 100 rows exist; the text is cut to 40 characters. The list grows by a row (until
    // a scrolling list shows its visible rows), stays on the screen and widens for a long text.
    void AddItem(int32_t id, const char* text);
    // Repaints row `row`, or the whole list for -1 (the picture is made at the first call).
    virtual void Redraw(int row);

    bool IsPointInside(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnMouseUpdate() override;
    // A list whose owner field has gone or no longer shows (its screen went back, was hidden or
    // closed) closes at the next update, choosing nothing.
    void Update() override;
    // The owner field is alive and shown: it and every gump it lies in are visible. A list made
    // without an owner field has none to follow and counts as shown.
    bool ownerShown() const;

    // Fields, in their order (the base art id is the top piece; + 1 to + 3 the middle pieces, cycled;
    // + 4 the bottom piece).
    CInputControlGump* ownerField = nullptr;
    int32_t scrolling = 0;
    int32_t count = 0;
    int32_t selected = -1;
    int32_t visibleRows = 0;  // 0: all
    int32_t firstShown = 0;
    int32_t ids[kMaxItems] = {};
    char texts[kMaxItems][kTextBytes] = {};
    uint16_t font = 0;
    uint16_t hue = 0;

protected:
    // The list box's constructor for the drop-down: the size given is used.
    struct GivenSize {};
    CListBoxControlGump(GivenSize, int x, int y, int32_t art, int width, int height, int font, int hue, int visibleRows);

    // The picture, made (or made again) at the gump's size.
    GumpBitmap* picture();
    // Rows shown: firstShown .. lastShown() - 1.
    int lastShown() const;
    bool rowShown(int row) const { return row >= firstShown && row < lastShown(); }
    int baseline() const;
    // The chosen row into the owner field and its parent told; `onlyWhenNew` skips a row whose id
    // the field already holds. Then the list deletes itself.
    void pickAndClose(bool onlyWhenNew);
    void select(int row);

private:
    int topHeight() const;
    int bottomHeight() const;
    void drawArrows(GumpBitmap* picture);
};

class CDropDownListBoxGump : public CListBoxControlGump {
public:
    static constexpr int kSelectedHue = 33;

    // The given width and height are used; its background is the nine-piece frame of art .. art + 8.
    CDropDownListBoxGump(int x, int y, int32_t art, int width, int height, CGump* parent, int font, int hue,
                         int visibleRows);

    void Redraw(int row) override;
    void OnMouseDrag(int x, int y) override;
    // The press after the list opened picks (a release does nothing).
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int, int) override {}
};
