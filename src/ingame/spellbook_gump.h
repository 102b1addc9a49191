// CSpellbookGump: the spells a spellbook item holds, as a book of index pages (two circles a pair)
// and one page per spell with its icon, name, initials and reagents. Clicks turn and jump, a double
// click casts, and a spell's icon dragged out of the book becomes a CSpellIconGump that stays on
// the desktop and casts on a double click. Each content item of the book is a spell, its amount the
// spell number 1-64; an item with another amount is no spell and is passed over.
#pragma once

#include "gump/core/click_tracker.h"
#include "ingame/book_gump.h"

#include <cstdint>
#include <vector>

class CContainerObj;
struct GumpBound;

// The spell cast last from a book or an icon (an index 0-63), -1 before any: the macro player's
// Last Spell casts it again.
int& LastSpell();

class CSpellbookGump : public CBookGump {
public:
    static constexpr const char* kDebugName = "spellbook gump";
    static constexpr int32_t kArt = 2220, kMinimizedArt = 2234, kIconArt = 2240;
    static constexpr int32_t kLeftCornerArt = 2235, kRightCornerArt = 2236, kFirstCircleArt = 2225;
    static constexpr int kLeftCornerX = 50, kRightCornerX = 321, kCornerY = 8, kCircleY = 175;
    static constexpr int kLeftPageX = 62, kRightPageX = 225, kIconY = 40;
    static constexpr int kIndexPages = 8;
    static constexpr int kCastCommand = 0x27, kIconCastCommand = 0x56;
    // The spellbook windows open at once (one per book; a server's 0x24 can name a new book each
    // time): the one raised longest ago closes for a new one.
    static constexpr int kMostOpen = 4;
    static const GumpBound& bound();

    // The window of the spellbook at (x, y); x = -1 centres it in the game view.
    CSpellbookGump(int x, int y, CContainerObj* book);
    ~CSpellbookGump() override;

    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnKeyPress(uint32_t) override {}
    bool IsDropTarget() const override { return true; }
    bool IsSpellbookGump() const override { return true; }

    void RedrawPages() override;
    void OnClickAt(int x, int y) override;
    void OnDoubleClickAt(int x, int y) override;

    // The book as a container (null once it went).
    CContainerObj* book() const;
    uint32_t serial() const { return m_serial; }
    // The spells held, in content order (spell indexes 0-63).
    const std::vector<int>& spells() const { return m_spells; }
    // Shows the pair (the desktop's remembered page): held to the pairs the book has.
    void ShowPair(int pair);
    // Casts spell `index` as the book does.
    void Cast(int index);
    // The book left the world.
    void Forget();

protected:
    int firstPair() const override { return 1; }
    void turnTo(int pair) override;

private:
    void countSpells();
    // The content position of the spell under a point of an index pair, or -1.
    int indexHit(int x, int y) const;
    // The spell of the icon under a point of a spell pair, or -1 (edges inclusive when `inclusive`).
    int iconHit(int x, int y, bool inclusive) const;
    void drawIndexPage(GumpBitmap* p, int circle, int pageX, int pageRight, bool left);
    void drawSpellPage(GumpBitmap* p, int spell, int pageX, int pageRight, bool left);
    void drawBookmark(GumpBitmap* p, bool left, int ribbonY);
    void dragSpellOut(int x, int y);

    uint32_t m_serial = 0;
    std::vector<int> m_spells;
    int m_pressedSpell = -1;
};

class CSpellIconGump : public CGump {
public:
    static constexpr const char* kDebugName = "spellicon gump";

    CSpellIconGump(int x, int y, int spell);
    ~CSpellIconGump() override;

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    bool HasColorKey() const override { return true; }
    bool IsSpellIconGump() const override { return true; }

    int spell() const { return m_spell; }
    // Follows the mouse from its middle, held, as when it was just dragged out of a book.
    void StartFollowingMouse();
    // The top-level icon of a spell, or null.
    static CSpellIconGump* Of(int spell);

private:
    ClickTracker m_clicks;
    bool m_buttonDown = false;
    bool m_pressHeld = false;
    int m_spell = 0;
};
