// CPaperdollGump: a mobile with everything it wears: the body, each worn layer drawn in the
// paperdoll's order (covered layers left out), the name, the profile scroll and, on the player's own
// paperdoll, the column of buttons (fighting style, help, options, log out, journal, skills, chat, war
// mode, status), the mailbag and the minimise corner. Worn items are lifted off by a drag, single-clicked (the
// server names them) and double-clicked (used); the drag gump makes a paperdoll whose slot is free
// the equip target of the item it carries and shows the item there, translucent.
#pragma once

#include "gump/core/gump.h"

#include <cstdint>
#include <functional>

class CButtonGump;
class CDynamicObj;
class CMobile;
struct GumpBound;

// What the paperdoll asks of windows and screens above it or not built yet. Each empty entry does
// what its comment says.
struct PaperdollLinks {
    // The log-out the player confirmed: back to the main menu (LogOutConfirmed). Empty: nothing
    // more than the desktop saved.
    std::function<void()> logOutConfirmed;
};
PaperdollLinks& paperdollLinks();

class CPaperdollGump : public CGump {
public:
    static constexpr const char* kDebugName = "paperdoll gump";
    static constexpr int32_t kOwnArt = 2000, kOtherArt = 2001, kScrollArt = 2002, kMinimizedArt = 2030;
    static constexpr int32_t kOwnPlaceArt = 10, kOtherPlaceArt = 11;  // their widths place a new paperdoll
    static constexpr int32_t kMaleBodyArt = 12, kFemaleBodyArt = 13, kItemArtBase = 50000, kFemaleArtBase = 60000;
    static constexpr int32_t kMailbagArt = 4000, kEmptyMailbagArt = 4001;
    static constexpr int kFigureX = 8, kFigureY = 19;
    static constexpr int kScrollX = 27, kScrollY = 196;
    static constexpr int kMailbagX = 80, kMailbagY = 4;
    static constexpr int kNameFont = 1, kNameHue = 902, kNameX = 39, kNameWrap = 186, kNameLine = 13;
    static constexpr int kBarkHue = 995, kBarkFont = 3;
    // The paperdolls of other mobiles open at once: the one raised longest ago closes for a new one.
    static constexpr int kMostOpen = 4;
    // That bound (the player's own paperdoll is not counted), taken by 0x88 (OpenPaperdoll) and by
    // gump number 10.
    static const GumpBound& bound();
    static constexpr int kNoLayer = -1, kMailbagLayer = 65535, kFirstMailbagLayer = 65300;
    static constexpr int kNameBytes = 60;
    static constexpr int32_t kPeaceArt = 2021, kWarArt = 2024;  // then down and mouse-over
    // The own paperdoll's button that opens the fighting-style window, at the top of the column.
    static constexpr int32_t kStyleButtonArt = 2132;  // then down and mouse-over
    static constexpr int kStyleButtonY = 17;

    // The paperdoll of `mobile` at (x, y) with its name (at most 59 characters) and the war button
    // of `war` mode; a waiting desktop record of kind 0 gives the place instead. The mobile keeps a
    // back-pointer to it. The caller links it at the top level.
    CPaperdollGump(int x, int y, CMobile& mobile, const char* name, bool war);
    ~CPaperdollGump() override;

    void Draw(const Rect& rect) override;
    // Its picture's largest rectangle without a transparent pixel.
    Rect OpaqueArea() override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int, int) override { CloseOnRButtonUp(); }
    void HandleMouseMove(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    bool IsDropTarget() const override { return true; }
    bool IsPaperdollGump() const override { return true; }

    // The picture is rendered again before the next draw (the equipment changed, the drag lit a
    // layer, the unread count changed).
    void Invalidate() { m_dirty = true; }
    // Renders frame 0 from the mobile and what it wears.
    void Redraw();
    // The worn layer under a point of the gump (the backpack's only withBackpack), or -1. Every body
    // is tested with the male art; covered layers are not left out.
    int GetLayerAt(int x, int y, bool withBackpack) const;
    // The war button's arts: peace 2021-2023, war 2024-2026 (own paperdoll only).
    void SetWarButton(bool war);

    // The owner as a mobile (null once it went).
    CMobile* mobile() const;
    uint32_t mobileSerial() const { return m_serial; }
    bool isOwn() const { return m_own; }
    const char* name() const { return m_name; }
    CButtonGump* warButton() const { return m_warButton; }

    // -1 none; 1-25 a layer (also the layer a carried item is previewed on); 65535 the mailbag.
    int pressedLayer = kNoLayer;
    bool mailbagPressed = false;

    // The art of a worn item on a body: 50000 + its animation, or for a female body 60000 + it when
    // that art exists; -1 without an animation.
    static int32_t ItemArt(int animation, bool female);

    // The button callbacks (each gets the paperdoll).
    static void StatusButton(CGump* paperdoll);
    static void WarModeButton(CGump* paperdoll);
    static void JournalButton(CGump* paperdoll);
    static void SkillsButton(CGump* paperdoll);
    static void ChatButton(CGump* paperdoll);
    static void OptionsButton(CGump* paperdoll);
    static void LogOutButton(CGump* paperdoll);
    static void HelpButton(CGump* paperdoll);
    static void FightingStyleButton(CGump* paperdoll);

private:
    void beginItemDrag();
    void onSingleClick(int x, int y);
    void onDoubleClick(int x, int y);
    bool onScroll(int x, int y) const;
    bool onMailbag(int x, int y) const;
    void bark(const char* text);

    CButtonGump* m_warButton = nullptr;
    uint32_t m_serial = 0;
    bool m_own = false;
    char m_name[kNameBytes] = {};
    bool m_dragStarted = false;
    bool m_buttonHeld = false;
    uint32_t m_firstClickTime = 0;
    int m_clickCount = 0;
    int32_t m_mailbagArt = kEmptyMailbagArt;
    bool m_dirty = true;
};

// The paperdoll of a mobile (the top-level one), or null.
CPaperdollGump* PaperdollOf(const CMobile& mobile);
// 0x88: the mobile's paperdoll is restored and raised when it exists, else made at the screen's
// right edge (name and mode as the message says) and linked.
CPaperdollGump* OpenPaperdoll(CMobile& mobile, const char* name, bool war);
