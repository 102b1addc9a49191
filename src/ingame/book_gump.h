// CBookGump: a book item shown as two facing pages under its title and author. Corners turn the
// pages; a writable book whose pages the client holds all at once is edited in place (the text
// reflows over lines and pages) and its edits go to the server when a page turns or the book closes.
// The window names its book by serial: when the book leaves the world the window closes and sends
// nothing more.
#pragma once

#include "gump/core/click_tracker.h"
#include "gump/core/gump.h"

#include <cstdint>
#include <string>
#include <vector>

class CDynamicObj;
class CInputControlGump;

class CBookGump : public CGump {
public:
    static constexpr const char* kDebugName = "book gump";
    static constexpr int32_t kBookArt = 510;
    static constexpr int kFont = 4, kPageNumberFont = 9;
    static constexpr int kTextHue = 18, kCoverHue = 902, kCaretHue = 8;
    static constexpr int kLinesPerPage = 20;
    static constexpr int kLineChars = 79;
    static constexpr int kTitleChars = 59, kAuthorChars = 29;
    static constexpr int kLeftX = 38, kRightX = 224, kTextTop = 32, kTextBottom = 210, kLineWidth = 156;
    static constexpr int kPageSound = 85;
    // The most pages the client keeps of one book (a server's page count is cut to it).
    static constexpr int kMaxPages = 512;
    // The book windows open at once: the one raised longest ago closes (sending its edits) for a new one.
    static constexpr int kMostOpen = 4;

    struct Page {
        std::vector<std::string> lines;  // at most 20, each at most 79 characters
        bool modified = false;
    };

    // The window of the book at (x, y) with gump art `art`. allPages: the client holds every page;
    // writable (with allPages): the player edits it.
    CBookGump(int x, int y, int32_t art, CDynamicObj* book, const char* title, const char* author, int pageCount,
              bool allPages, bool writable);
    ~CBookGump() override;

    void Draw(const Rect& rect) override;
    // Its picture's largest rectangle without a transparent pixel.
    Rect OpaqueArea() override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    void OnKeyPress(uint32_t key) override;
    void OnChildChanged(CGump* child) override;
    void CommitFocus() override { RedrawPages(); }
    bool HasColorKey() const override { return true; }
    bool IsClosedByCloseGumps() const override { return true; }
    bool IsBookGump() const override { return true; }

    virtual void RedrawPages();
    // The pair after or before the one shown, with the page sound; nothing past the last pair or
    // before the first.
    void NextPage();
    void PrevPage();
    virtual void OnClickAt(int x, int y);
    virtual void OnDoubleClickAt(int x, int y);

    // Sends what changed (the header, then every modified page), all-pages mode only.
    void CommitChanges();
    // A header for the book that is already shown: the title and author are replaced.
    void SetHeader(const std::string& title, const std::string& author);
    // A page's lines as the server sends them; false when the page is not one the window keeps now.
    bool TakePage(int page, const std::vector<std::string>& lines);
    // The book's window, shown top-level, or null (spellbooks are not books).
    static CBookGump* OfBook(uint32_t serial);
    // The book left the world: nothing more is sent.
    void Forget() { m_bookSerial = 0; }

    uint32_t bookSerial() const { return m_bookSerial; }
    int pair() const { return m_pair; }
    int pageCount() const { return m_pageCount; }
    bool allPages() const { return m_allPages; }
    bool editable() const { return m_allPages && m_writable; }
    const std::string& title() const { return m_title; }
    const std::string& author() const { return m_author; }
    // Page n (1-based) as the window holds it, or null.
    const Page* page(int n) const;
    const Page* leftPage() const { return recordOf(m_left); }
    const Page* rightPage() const { return recordOf(m_right); }
    CInputControlGump* titleField() const { return m_titleField; }
    CInputControlGump* authorField() const { return m_authorField; }
    // The caret: its page (1-based), line and column.
    int caretPage() const { return m_caretPage; }
    int caretLine() const { return m_caretLine; }
    int caretColumn() const { return m_caretColumn; }
    int lineHeight() const { return m_lineHeight; }
    // The lines a page holds at this font.
    int linesThatFit() const;

protected:
    // The spellbook's start: everything empty.
    CBookGump();

    void playPageSound();
    // The first pair: 0 for a book (its cover and first page); the spellbook's is 1.
    virtual int firstPair() const { return 0; }
    // Shows the pair and plays the page sound. A book first sends what was written and asks for
    // the pages of the new pair that it does not hold.
    virtual void turnTo(int pair);
    // The picture the window renders into (frame 0).
    GumpBitmap* picture() const { return framePicture(0); }
    void blitShown(const Rect& rect);
    bool pointOnArt(int32_t art, int ax, int ay, int px, int py) const;

    int m_pair = 0;
    int m_pageCount = 0;
    int32_t m_art = kBookArt;
    ClickTracker m_clicks;
    bool m_buttonDown = false;
    bool m_pressHeld = false;

private:
    // Record indexes: -1 none.
    const Page* recordOf(int index) const;
    Page* record(int index);
    Page* pageRecord(int page);
    void setShownPages();
    void requestPage(int page);
    void showHeaderFields(bool shown);
    void jumpTo(int pair);
    // A press on the cover's word for a field: the field takes the keyboard focus.
    void takeFieldFocus(CInputControlGump* field);
    bool lineFits(int index) const { return (index + 1) * m_lineHeight <= kTextBottom - kTextTop; }
    bool pageOverfull(const Page& p) const
    {
        return static_cast<int>(p.lines.size()) * m_lineHeight > kTextBottom - kTextTop ||
               static_cast<int>(p.lines.size()) > kLinesPerPage;
    }
    // Editing.
    void followCaret();
    void wrapFrom(int page, int line);
    void pushDown(int page);
    void pullUp(int page, int line);
    void insertChar(char c);
    void backspace();
    void enter();
    void moveCaret(uint32_t key);
    std::string* caretText();
    void drawCaret(GumpBitmap* p);

    uint32_t m_bookSerial = 0;
    std::vector<Page> m_pages;
    int m_left = -1, m_right = -1;
    bool m_headerChanged = false;
    bool m_writable = false;
    bool m_allPages = false;
    std::string m_title, m_author;
    CInputControlGump* m_titleField = nullptr;
    CInputControlGump* m_authorField = nullptr;
    int m_caretPage = 1, m_caretLine = 0, m_caretColumn = 0;
    int m_lineHeight = 1, m_baseline = 0;
};
