// CTextGump: the journal window (gump number 7): the journal's lines word-wrapped over the window's
// background, scrolled by a thumb, two auto-repeat arrows and a follow toggle (the scroll lock),
// pressed in its thumb track, dragged, minimised and resized; the arrows' and the toggle's
// callbacks; and JournalControls, the table the window makes its child controls through.
#pragma once

#include "gump/core/click_tracker.h"
#include "gump/core/gump.h"

#include <cstdint>
#include <functional>
#include <optional>

struct GumpBitmap;
struct JournalEntry;
struct JournalStamp;

// The controls of the journal window, made by the controls module (buttons and the scroll thumb).
// An empty entry makes no control: the window then works without it (a missing follow toggle keeps
// its state in the window).
struct JournalControls {
    using ButtonCallback = void (*)(CGump* parent);
    enum ButtonKind { Push = 0, Toggle = 1, AutoRepeat = 2 };
    // A button at (x, y) of `parent` showing upArt (downArt while pressed, or while a toggle is on),
    // whose callback gets the parent; its current frame is its state (a toggle: 0 off, 1 on). The
    // window adds it as its child.
    std::function<CGump*(int x, int y, CGump* parent, int kind, int startFrame, ButtonCallback callback, int upArt,
                         int downArt)>
        createButton;
    // A vertical scroll thumb at (x, y) whose track runs down to trackEnd (its last position is
    // trackEnd - its height), drawn with `art`. The window adds it as its child.
    std::function<CGump*(int x, int y, int trackEnd, CGump* parent, int art)> createThumb;
    // The thumb's track in its parent's coordinates: its top and its last position.
    std::function<void(const CGump* thumb, int& minY, int& maxY)> thumbTrack;
    // Moves the thumb's column by dx and the end of its track by dTrackEnd (a resize).
    std::function<void(CGump* thumb, int dx, int dTrackEnd)> moveThumbTrack;
    // Opens the resize frame for the window (width fixed, height 220 up to the screen height less
    // the window's y less 20). Empty: the resize button does nothing.
    std::function<void(CGump* window)> openResizeFrame;
};

JournalControls& journalControls();

class CTextGump : public CGump {
public:
    static constexpr int kFrameArt = 2080;  // the strip 2080 (top), 2081, 2082 (cycled), 2083 (bottom)
    static constexpr int kUpArrowArt = 2084;
    static constexpr int kDownArrowArt = 2085;
    static constexpr int kTitleArt = 2090;
    static constexpr int kRuleArt = 2091;
    static constexpr int kScrollLockArt = 2092;
    static constexpr int kMinimizeArt = 2093;
    static constexpr int kResizeArt = 2094;
    static constexpr int kResizePressedArt = 2095;
    static constexpr int kMinimizedArt = 2096;
    static constexpr int kThumbArt = 31;
    static constexpr int kHeight = 300;
    static constexpr int kMinHeight = 220;
    static constexpr int kScrollStep = 6;    // pixels per arrow step
    static constexpr int kTrackStep = 10;    // entries per step of a press in the thumb track

    // The journal window at (x, y), scrolled to the newest line.
    CTextGump(int x, int y);
    ~CTextGump() override;

    // Shows the newest entries: the top entry and offset that put the newest line at the bottom.
    void ScrollToEnd();
    // Draws frame 0 again completely: the background, then the entries from the top entry down.
    void Refresh(bool = false, bool = false);

    // The wrapped height of an entry as the window draws it (font 9 with continuation lines
    // indented by 2, or the UTF-16 measure) at the text area's width.
    int EntryHeight(const JournalEntry* entry) const;
    // The text position for the thumb: the pixels above the view and the height of all entries.
    void TextPosition(int64_t& above, int64_t& total) const;
    // Puts the thumb where the view stands (CThumbGump::SetPositionFromText).
    void PlaceThumb();

    // The scroll lock (the follow toggle at frame 1): set, the view stays where it was scrolled.
    bool scrollLocked() const;
    void setScrollLock(bool on);

    // The journal is about to free its oldest entry: a view starting there moves to the next one.
    void EntryLeaving(const JournalEntry* entry);
    // A new entry was added: follow it unless the scroll lock is set, place the thumb, redraw.
    void JournalChanged();

    // Minimised, the window is its small picture (frame 1) alone: drawn colour-keyed without the
    // children and hit where that picture's pixel is not 0.
    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    void OnThumbDrag(int position, int range, CGump* thumb) override;
    void Resize(int width, int height, int source) override;
    bool IsTextGump() const override { return true; }

    // The text area: right and bottom are its last column and row.
    int textLeft = 38;
    int textTop = 68;
    int textRight = 0;
    int textBottom = 0;
    JournalEntry* topEntry = nullptr;  // the oldest entry partly or wholly shown
    int topOffset = 0;                 // pixels of the top entry above the text area's top

    CGump* thumb = nullptr;
    CGump* scrollLockButton = nullptr;
    CGump* minimizeButton = nullptr;
    CGump* resizeButton = nullptr;
    CGump* upArrow = nullptr;
    CGump* downArrow = nullptr;

private:
    void makeFrame();
    void makeControls();
    bool thumbTrack(int& minY, int& maxY) const;
    void viewAt(int64_t pixels);  // the view `pixels` into the journal from the oldest line
    void trackStep();
    // The entry's drawn text for this window, made or made again as needed; null when it is drawn
    // directly.
    const JournalStamp* journalStamp(JournalEntry& entry, int wrap, int pictureWidth) const;

    ClickTracker m_clicks;
    bool m_trackHeld = false;   // a press in the thumb track repeats while held
    int m_trackY = 0;
    int m_tick = 0;
    bool m_scrollLock = false;  // kept here while there is no follow toggle
    GumpBitmap* m_background = nullptr;  // frame 0 without the text, for the window's size
    // The text area of the last redraw once frame 0 holds the background whole; outside it the
    // picture never changes until a new picture or a new background.
    std::optional<Rect> m_composedClip;
};

// The follow toggle's, the arrows' callbacks: each gets the journal window.
void JournalScrollDown(CGump* journal);
void JournalScrollUp(CGump* journal);
void JournalFollowToggle(CGump* journal);
