// CProfileGump: a character's profile: its title, its biography and, when present, a second text
// from the server under it. On the player's own profile a press puts a caret into the biography,
// and a changed biography is sent back when the window closes. One window per character.
#pragma once

#include "gump/core/click_tracker.h"
#include "gump/core/gump.h"

#include <cstdint>
#include <string>

class CThumbGump;

class CProfileGump : public CGump {
public:
    static constexpr const char* kDebugName = "profile gump";
    static constexpr int32_t kStripArt = 2080, kMinimizeArt = 2093, kResizeArt = 2094, kResizeHoverArt = 2095;
    static constexpr int32_t kMinimizedArt = 2516, kThumbArt = 31;
    static constexpr int kHeight = 300;
    static constexpr size_t kMaxUnits = 1023;   // kept of each text
    static constexpr size_t kMaxTyped = 511;    // typing stops at this length
    static constexpr uint16_t kDefaultColour = 0x0860;

    // Adds itself top-level.
    CProfileGump(const std::string& title, const std::u16string& header, const std::u16string& biography,
                 bool editable, uint32_t serial);
    ~CProfileGump() override;

    // Renders the window's picture: at most twice, when the caret or the text's end moves the scroll.
    void Redraw();
    // The focus left: editing ends, the window renders again.
    void RedrawIfDirty();

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    void OnThumbDrag(int position, int range, CGump* thumb) override;
    void OnThumbRelease(int position, int range, CGump* thumb) override { OnThumbDrag(position, range, thumb); }
    void Resize(int width, int height, int source) override;
    void OnKeyPress(uint32_t key) override;
    void CommitFocus() override { RedrawIfDirty(); }
    bool IsProfileGump() const override { return true; }

    // The profile window of a serial, or null.
    static CProfileGump* Find(uint32_t serial);

    std::u16string& editedText() { return editable ? biography : header; }

    int32_t editable = 0;
    uint32_t serial = 0;
    CThumbGump* slider = nullptr;
    int32_t scroll = 0;
    int32_t maxScroll = 0;
    int32_t editing = 0;
    std::u16string title;
    std::u16string header, headerAsReceived;
    std::u16string biography, biographyAsReceived;
    int32_t caret = 0;

private:
    bool paint();  // true when the scroll changed and the window must render again
    void drawDivider(GumpBitmap* p, int y, int32_t leftArt, int middleDrop);
    ClickTracker m_clicks;
};

// The request for a character's profile (sent when the paperdoll's profile scroll is opened).
void RequestProfile(uint32_t serial);
