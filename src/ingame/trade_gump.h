// CTradeGump: the secure trade window between the player and another character. The server opens it
// (0x6F action 0) naming the partner and two trade containers, the player's offer and the partner's;
// each shows as a container window inside it, so items go in and out with the container rules (the
// partner's offer takes nothing and gives nothing). Two ticks show who accepted: the player's tick
// asks the server (action 2) and changes only when the server's update says so; a right click asks
// the server to cancel (action 1), and the server closes the window.
#pragma once

#include "gump/core/gump.h"

#include <cstdint>
#include <string>

class CContainerGump;
class CMobile;
class CToggleControlGump;

class CTradeGump : public CGump {
public:
    static constexpr const char* kDebugName = "trade gump";
    static constexpr int32_t kArt = 2150, kOfferArt = 82;
    static constexpr int32_t kTickOff = 2151, kTickOffHover = 2152, kTickOn = 2153, kTickOnHover = 2154;
    static constexpr int kOwnOfferX = 46, kOwnOfferY = 88, kPartnerOfferX = 192, kPartnerOfferY = 71;
    static constexpr int kOwnTickX = 52, kOwnTickY = 29, kPartnerTickX = 266, kPartnerTickY = 160;
    static constexpr int kOwnNameX = 84, kOwnNameY = 40, kPartnerNameRight = 260, kPartnerNameY = 170;
    static constexpr int kFont = 1, kHue = 902;
    static constexpr int kTopMargin = 40;
    static constexpr size_t kNameMax = 31;
    static constexpr uint8_t kActionCancel = 1, kActionAccept = 2;
    // The trades open at once: the one raised longest ago is cancelled and closed for a new one.
    static constexpr int kMostOpen = 3;

    CTradeGump(CMobile& partner, uint32_t ownContainer, uint32_t partnerContainer, const std::string& name);
    ~CTradeGump() override;

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnMouseDrag(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnChildChanged(CGump* child) override;
    bool IsClosedByCloseGumps() const override { return false; }
    bool IsTradeGump() const override { return true; }

    // The server's update: both ticks as it says.
    void SetAccepted(bool own, bool partner);
    // The cancel request (action 1 for the own offer's container).
    void SendCancel() const;
    // What the player's close asks: with the own offer the cancel request goes out (true: the window
    // stays until the server closes it); without it nothing is sent (false: the window just goes).
    bool AskToClose() const;

    CContainerGump* ownOffer() const { return m_ownOffer; }
    CContainerGump* partnerOffer() const { return m_partnerOffer; }
    CToggleControlGump* ownTick() const { return m_ownTick; }
    CToggleControlGump* partnerTick() const { return m_partnerTick; }
    // The partner, held by pointer both ways: the window's owner is the partner (cleared when the
    // partner goes, whatever its serial by then) and the partner's tradeGump is the window (cleared
    // when the window goes). Null once the partner has gone.
    CMobile* partner() const;
    uint32_t ownContainerSerial() const { return m_ownContainer; }
    const std::string& partnerName() const { return m_name; }

    // The trade window a trade container's window belongs to, or null.
    static CTradeGump* OfContainer(uint32_t containerSerial);

private:
    void render();

    std::string m_name;
    uint32_t m_ownContainer = 0;
    uint32_t m_partnerContainer = 0;
    CContainerGump* m_ownOffer = nullptr;
    CContainerGump* m_partnerOffer = nullptr;
    CToggleControlGump* m_ownTick = nullptr;
    CToggleControlGump* m_partnerTick = nullptr;
    bool m_dragging = false;
};
