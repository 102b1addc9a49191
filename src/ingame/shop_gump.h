// CShopGump and CBillGump: buying from and selling to a vendor. The shop lists what can be bought
// (the contents of the vendor's two shop containers, worn on layers 26 (goods in stock) and 27
// (single pieces), priced and named by the server's shop list) or what the vendor takes from the
// player (the server's sell list); the bill beside it lists what the player put on it with the
// quantities, prices and the total, and sends the purchase or sale once the player signed it. A
// bill that was sent stays locked until the server answers (or the windows close), so that a
// second accept cannot send it twice. The two live and die together.
//
// Neither holds a world object across frames: the vendor and the goods are kept by serial and
// looked up when used.
#pragma once

#include "gump/core/click_tracker.h"
#include "gump/core/gump.h"

#include <cstdint>
#include <string>
#include <vector>

class CBillGump;
class CButtonGump;
class CContainerObj;
class CDynamicObj;
class CMobile;
class CThumbGump;

class CShopGump : public CGump {
public:
    static constexpr const char* kDebugName = "shop gump";
    static constexpr int32_t kBuyArt = 2160, kSellArt = 2162, kThumbArt = 2088, kStripArt = 57;
    static constexpr int kStockLayer = 26, kPieceLayer = 27;
    static constexpr int kListLeft = 30, kListTop = 58, kListRight = 228, kListBottom = 236;
    static constexpr int kFont = 9, kSelectedHue = 33, kHue = 543;
    static constexpr int kBillOffsetX = 170, kBillOffsetY = 214;
    static constexpr int kMaxQuantity = 999;

    struct SellRow {
        uint32_t serial = 0;
        uint16_t graphic = 0;
        uint16_t hue = 0;
        uint16_t amount = 0;
        uint16_t price = 0;
        std::string name;
    };
    struct BillLine {
        uint8_t layer = 0;  // 26 or 27 (0 in sell mode)
        uint32_t serial = 0;
        uint16_t row = 0;  // the sell row
        uint16_t quantity = 0;
    };

    // A buy window for the vendor, or a sell window of the rows; its bill is made and added too.
    CShopGump(int x, int y, CMobile& vendor);
    CShopGump(int x, int y, CMobile& vendor, std::vector<SellRow> rows);
    ~CShopGump() override;

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int, int) override { CloseOnRButtonUp(); }
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    void OnThumbDrag(int position, int range, CGump* thumb) override;
    bool IsDropTarget() const override { return true; }
    bool IsShopGump() const override { return true; }

    // Renders the list again.
    void RedrawList();
    // An item of a shop container changed or left: its bill line follows its amount or goes.
    void RefreshListEntry(uint32_t serial);
    // Steps the bill line of an item (buy) or a row (sell) by delta, within 1..999 and what is
    // available; a line that reaches 0 goes. Then the bill renders.
    void AddToBill(int layer, uint32_t serial, int delta);
    void AddSellRowToBill(int row, int delta);
    void AddSelected();
    void ScrollBy(int delta);
    void SetGold(uint32_t gold);

    uint32_t vendorSerial() const { return m_vendor; }
    // The window is being deleted (its bill first, then the goods it showed): the goods it lets go
    // are no change of the list to tell the player of.
    bool closing() const { return m_closing; }
    bool sellMode() const { return m_sell; }
    uint32_t gold() const { return m_gold; }
    CBillGump* bill() const { return m_bill; }
    const std::vector<BillLine>& lines() const { return m_lines; }
    std::vector<BillLine>& lines() { return m_lines; }
    const std::vector<SellRow>& rows() const { return m_rows; }
    // The entries in list order (buy: the stock container's, then the pieces'); their count. The
    // list is built again only when a shop container or its contents changed since it was built,
    // so a redraw costs its rows, not its rows times the goods.
    const std::vector<CDynamicObj*>& buyEntries() const;
    // How often the buy list was built.
    int entryBuilds() const { return m_builds; }
    int entryCount() const;
    int topEntry() const { return m_top; }
    int selectedEntry() const { return m_selected; }
    // The height of entry `index` without its separator, and the gump y of its text (-1 when not shown).
    int entryHeight(int index) const;
    // The taller of an entry's art (44 without one) and its wrapped text: what places its art.
    int entryContentHeight(int index) const;
    int entryY(int index) const;
    // The amount of an entry still free to go on the bill.
    int available(int index) const;
    // The price and name of a bill line's item (0 and empty when it is gone).
    int linePrice(const BillLine& line) const;
    std::string lineName(const BillLine& line) const;

    // Called by the bill as it dies.
    void forgetBill() { m_bill = nullptr; }

private:
    void init(CMobile& vendor);
    CContainerObj* layerContainer(int layer) const;
    CDynamicObj* itemOf(int layer, uint32_t serial) const;
    void removeLine(size_t index);
    void billChanged();
    int entryIndexAt(int y) const;
    std::string entryText(int index) const;

    uint32_t m_vendor = 0;
    bool m_sell = false;
    bool m_closing = false;
    std::vector<SellRow> m_rows;
    std::vector<BillLine> m_lines;
    int m_top = 0;
    int m_selected = 0;
    bool m_selectedByPress = false;
    uint32_t m_gold = 0;
    CThumbGump* m_thumb = nullptr;
    CBillGump* m_bill = nullptr;
    ClickTracker m_click;
    // The buy list as built, and the shop containers and their stamps it was built from.
    mutable std::vector<CDynamicObj*> m_entries;
    mutable const CContainerObj* m_builtFrom[2] = {nullptr, nullptr};
    mutable uint64_t m_builtStamps[2] = {0, 0};
    mutable int m_builds = 0;
};

class CBillGump : public CGump {
public:
    static constexpr const char* kDebugName = "bill gump";
    static constexpr int32_t kBuyArt = 2161, kSellArt = 2163, kIncreaseArt = 55, kDecreaseArt = 56;
    static constexpr int kListLeft = 32, kListTop = 66, kListRight = 228, kListBottom = 156;
    static constexpr int kLineStep = 28;
    static constexpr int kSignX = 74, kSignY = 194, kSignFont = 5, kSignMax = 124, kSignStep = 6;
    static constexpr int kTotalHue = 902;
    static constexpr int kRowButtonBottom = 154, kRowButtonHeight = 17;

    CBillGump(int x, int y, CShopGump& shop, bool sell);
    ~CBillGump() override;

    void Draw(const Rect& rect) override;
    bool IsPointInside(int x, int y) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnRButtonUp(int, int) override;
    void OnMouseDrag(int x, int y) override;
    void OnMouseUpdate() override;
    void OnThumbDrag(int position, int range, CGump* thumb) override;
    void Update() override;
    bool IsDropTarget() const override { return true; }
    bool IsBillGump() const override { return true; }

    void RedrawList();
    void UpdateTotal();
    void ScrollBy(int delta);
    void Accept();
    void Clear();
    // The server answered the purchase: the bill takes edits again.
    void Unlock() { m_sent = false; }
    // The shop removed line `index`: the top line stays the same line where it can.
    void LineRemoved(int index);

    CShopGump* shop() const { return m_shop; }
    bool signing() const { return m_signing; }
    bool sent() const { return m_sent; }
    // Neither signing nor waiting for the server's answer: the bill takes edits.
    bool editable() const { return !m_signing && !m_sent; }
    int total() const { return m_total; }
    int topLine() const { return m_top; }
    void forgetShop() { m_shop = nullptr; }
    // The serial a row button stands for (its value).
    static uint32_t RowSerial(const CGump* button);

private:
    void layoutRowButtons();
    void send();

    CShopGump* m_shop = nullptr;
    bool m_sell = false;
    bool m_signing = false;
    bool m_sent = false;
    int m_shownWidth = 0;
    int m_top = 0;
    int m_total = 0;
    CThumbGump* m_thumb = nullptr;
    std::vector<CButtonGump*> m_rowButtons;
    ClickTracker m_click;
};
