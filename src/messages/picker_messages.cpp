#include "messages/picker_messages.h"

#include "base/report.h"
#include "gump/core/gump_bounds.h"
#include "gump/core/gump_manager.h"
#include "ingame/picker_gumps.h"
#include "messages/handler_support.h"
#include "messages/message_reader.h"
#include "net/message_catalogue.h"

#include <string>
#include <vector>

namespace {

// The most of a query's caption and description kept.
constexpr size_t kQueryTextChars = 255;
// Every menu and every query opens a window that waits for its answer; the server can send them
// without end, so only the last few of each stay open (a menu closed so answers "none", as one the
// player closes does).
constexpr int kMostMenus = 4, kMostQueries = 4;

bool isMenu(const CGump& g)
{
    return dynamic_cast<const CObjPickerGump*>(&g) || dynamic_cast<const CStringPickerGump*>(&g);
}

// ---- 0x7C item or text menu

void HandleItemMenu(const PacketView& m)
{
    MessageReader r(m);
    const uint32_t serial = r.u32();
    const uint16_t id = r.u16();
    const uint8_t questionLength = r.u8();
    const std::string question = r.text(questionLength);
    const uint8_t count = r.u8();
    if (!r.ok()) {
        ZQReport::error("HandleItemMenu: the message of %u bytes is cut short before its entries; skipped.\n",
                        r.length());
        return;
    }
    // Reading stops at the message's end: the entries read whole are the menu.
    std::vector<PickerEntry> entries;
    for (uint32_t i = 0; i < count; ++i) {
        PickerEntry e;
        e.graphic = r.u16();
        e.hue = r.u16();
        const uint8_t textLength = r.u8();
        e.text = r.text(textLength);
        if (!r.ok()) {
            ZQReport::warning("HandleItemMenu: menu 0x%08X ends inside entry %u of %u; the %u before it are kept.\n",
                              serial, i + 1, count, i);
            break;
        }
        entries.push_back(std::move(e));
    }
    MakeRoomForGump(isMenu, kMostMenus, "HandleItemMenu: menus");
    if (!entries.empty() && entries.front().graphic != 0) {
        CGumpManager::AddGump(new CObjPickerGump(0, 0, question, serial, id, std::move(entries)));
        return;
    }
    auto* picker = new CStringPickerGump(question, serial, id, entries);
    CGumpManager::AddGump(picker);
    CGumpManager::setModalGump(picker);
}

// ---- 0xAB text query

void HandleTextQuery(const PacketView& m)
{
    MessageReader r(m);
    const uint32_t serial = r.u32();
    const uint16_t id = r.u16();
    const uint16_t captionLength = r.u16();
    const std::string caption = r.text(captionLength, kQueryTextChars);
    const uint8_t flags = r.u8();
    uint8_t style = r.u8();
    const uint32_t maximum = r.u32();
    const uint16_t descriptionLength = r.u16();
    const std::string description = r.text(descriptionLength, kQueryTextChars);
    if (!r.ok()) {
        ZQReport::error("HandleTextQuery: the message of %u bytes is cut short; skipped.\n", r.length());
        return;
    }
    if (style > CStringQueryGump::kNumberField) {
        ZQReport::warning("HandleTextQuery: query 0x%08X has field style %u; it is shown without a field.\n", serial,
                          style);
        style = CStringQueryGump::kNoField;
    }
    MakeRoomForGump([](const CGump& g) { return dynamic_cast<const CStringQueryGump*>(&g) != nullptr; }, kMostQueries,
                    "HandleTextQuery: queries");
    CGumpManager::AddGump(new CStringQueryGump(serial, id, caption, flags, style, maximum, description));
}

}  // namespace

void InstallPickerMessageHandlers()
{
    installPacketHandler(0x7C, HandleItemMenu);
    installPacketHandler(0xAB, HandleTextQuery);
}
