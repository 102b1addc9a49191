// Overhead texts ("barks"): CBarkGump (8-bit) and CUnicodeBarkGump (UTF-16), the short-lived
// pictures of speech, names and system messages over the object that speaks or at the bottom left
// of the game view: placing, stacking per owner, following, trimming, expiry, drawing (half
// transparent while covered), hover, clicks and translation; and BarkLinks, what they ask of the
// world objects and the game view.
#pragma once

#include "base/rect.h"
#include "gump/core/click_tracker.h"
#include "gump/core/gump.h"

#include <cstdint>
#include <functional>
#include <string>

struct TargetPick;

// What overhead texts ask of the world model and the game view, filled when those join. Every
// empty entry does what its comment says.
struct BarkLinks {
    // The owner's bounds in world pixels (GumpLinks::viewScroll takes them to the view). Empty or
    // false: the bark is placed as a system text's.
    std::function<bool(const CObj* owner, Rect& bounds)> ownerBounds;
    // A mobile's current vertical pixel offset. Empty: 0.
    std::function<int(const CObj* mobile)> mobileOffsetY;
    // The open gump of a container, or null. Empty: none is open.
    std::function<CGump*(const CObj* container)> containerGump;
    // The last press point in a container gump (its coordinates). Empty: 0, 0.
    std::function<void(const CGump* gump, int& x, int& y)> gumpPressPoint;
    // The game view's last press point (its coordinates). Empty: 0, 0.
    std::function<void(int& x, int& y)> gameViewPressPoint;
    // The owner object forgets a bark that went by itself (CObj::ForgetText). Empty: nothing.
    std::function<void(CObj* owner, void* bark)> forgetText;
    // True while an object deletes all its texts (its release): the chain is not laid out again.
    std::function<bool()> ownerReleasingTexts;
    // The owner is double-clicked as in the game view (CMapGump::ActivateObject). Empty: nothing.
    std::function<void(CObj* owner)> activateObject;
    // The owner as a target pick. Empty or false: the click picks nothing.
    std::function<bool(const CObj* owner, TargetPick& pick)> targetPick;
    // With the notoriety question on: a criminal-action confirmation is pending for the mobile (it
    // is cleared by the call). Empty: never.
    std::function<bool(CObj* mobile)> takeCriminalConfirmation;
    // Asks the criminal-action question for the mobile (CMapGump::ConfirmCriminalTarget).
    std::function<void(CObj* mobile)> askCriminalTarget;
    // The serial of a dynamic object, 0 for another. Empty: 0.
    std::function<uint32_t(const CObj* owner)> serialOf;
    // The object of a serial, or null (CObjectManager::FindObject). Empty: none.
    std::function<CObj*(uint32_t serial)> findObject;
};

BarkLinks& barkLinks();

struct GumpLinks;

class CBarkGump : public CGump {
public:
    // The overhead texts over world objects at once: a new one past them ends the oldest.
    static constexpr int kMostOverheadTexts = 200;
    static constexpr int kSystemWrap = 320;
    static constexpr int kOwnerWrap = 200;
    static constexpr int kSystemBottom = 45;
    static constexpr int kLineHeight = 15;
    static constexpr int kHighlightHue = 53;
    static constexpr uint32_t kBaseLifetimeMs = 4000;

    // Builds the bark (journal line, place, picture, stacking, lifetime) and links it at the top.
    // Null when it shows nothing: an item inside a container whose gump is closed (its journal line
    // is kept).
    static CBarkGump* Create(CObj* owner, const char* text, int hue, int font, void* extra, int speechType);
    ~CBarkGump() override;

    int GetSpeechType() const { return m_speechType; }
    // The text as kept for an object that leaves and comes back (UTF-8 for a UTF-16 bark).
    virtual std::string KeptText() const { return m_text; }
    // Moves with the owner (not for the player's barks nor items inside a container).
    void FollowOwner();
    // Deletes the oldest barks of the chain that no longer fit and packs the rest into view.
    void TrimStack();
    // Draws the text into the picture again in the hue (the rectangle is the whole picture).
    virtual void Redraw(int hue, const Rect& rect);

    // The age is above the lifetime.
    bool Expired(uint32_t now) const { return now - startTime > lifetime; }
    // The gump the bark is attached to: the open gump of the owner's container, the gump a system
    // text was given as its extra object (which deletes its barks as it dies), or null.
    CGump* AttachedGump() const;
    bool IsSystemBark() const { return m_chainKey == nullptr; }
    // Every bark of the chain this one belongs to, newest first, calls fn.
    template <class Fn>
    void forEachInChain(Fn fn)
    {
        CBarkGump* b = this;
        while (b->newer) b = b->newer;
        for (; b; b = b->older) fn(b);
    }
    CBarkGump* newestOfChain();

    void Draw(const Rect& rect) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void HandleMouseMove(int x, int y) override;
    void HandleMouseMoveAway() override;
    void OnMouseUpdate() override;
    bool IsGameAreaRelative() const override { return !m_inContainer; }
    bool IsClosedByCloseGumps() const override { return false; }
    bool IsBarkGump() const override { return true; }

    // The single-click action: the owner to a waiting target cursor, the text to translation.
    void OnClick();

    // An object is gone: its barks are deleted (before the gumps forget it).
    static void OwnerGone(const CObj* object);
    // The newest system bark, or null.
    static CBarkGump* newestSystemBark();

    CBarkGump* older = nullptr;
    CBarkGump* newer = nullptr;
    void* extra = nullptr;  // given at construction; for a system text, the gump it is attached to (or null)
    int hue = 0;
    int font = 0;
    int anchorX = 0;
    int anchorY = 0;
    int unclampedX = 0;
    int unclampedY = 0;
    uint32_t startTime = 0;
    uint32_t lifetime = 0;
    int lines = 0;
    char language[4] = {0, 0, 0, 0};

protected:
    CBarkGump(CObj* owner, int hue, int font, void* extra, int speechType);
    // Steps 1-2 of the construction: the journal line, the anchor and the wrap width; false when
    // the bark must go at once.
    bool begin(const std::u16string* wide, const char* narrow);
    // Steps 4-9 once the picture is measured and drawn.
    void finish();
    void limits(int& width, int& height) const;
    // A new text over an object whose stack (it and its owner's older texts) meets a text of
    // another object: the stack goes up until it meets none, while it fits in the view.
    void standClearOfOtherOwners();
    // Takes a picture of the size (cleared) as frame 0.
    bool makePicture(int width, int height);
    GumpBitmap* picture() const { return framePicture(0); }
    virtual void drawText(int hueNumber);
    // The text as UTF-16 (for translation).
    virtual std::u16string unicodeText() const;

    int m_wrap = kOwnerWrap;
    int m_speechType = 0;
    bool m_inContainer = false;
    bool m_highlighted = false;
    const CObj* m_chainKey = nullptr;  // the owner the bark was made for (null: a system bark)
    std::string m_text;
    ClickTracker m_clicks;
};

class CUnicodeBarkGump : public CBarkGump {
public:
    static constexpr int kSystemBottom = 48;
    // The same for UTF-16 text; `language` null means "enu". Null when it shows nothing.
    static CUnicodeBarkGump* Create(CObj* owner, const char16_t* text, int hue, int font, const char* language,
                                    void* extra);

    const std::u16string& text() const { return m_wide; }

protected:
    CUnicodeBarkGump(CObj* owner, int hue, int font, void* extra) : CBarkGump(owner, hue, font, extra, 0) {}
    void drawText(int hueNumber) override;
    std::u16string unicodeText() const override { return m_wide; }
    std::string KeptText() const override;

private:
    std::u16string m_wide;
};

// True when a bark nearer the top of the gump list overlaps the bark's rectangle. A null bark is a
// fatal report.
bool IsCovered(const CGump* bark);
// The translation of a bark's text: a UTF-16 bark in hue 53 over the object of the serial.
void ShowTranslatedText(void* userData, uint32_t serial, const char16_t* prefix, const char16_t* text);
// Fills the gump manager's overhead-text seams (expiry, attachment, chains, the system bark).
void InstallBarkGumpLinks(GumpLinks& links);
