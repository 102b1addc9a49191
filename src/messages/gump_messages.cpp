#include "messages/gump_messages.h"

#include "base/report.h"
#include "gump/controls/simple_gumps.h"
#include "gump/core/gump_bounds.h"
#include "gump/core/gump_manager.h"
#include "gump/server/generic_gump.h"
#include "messages/message_links.h"
#include "messages/message_reader.h"
#include "net/message_catalogue.h"
#include "platform/process.h"
#include "world/model/objectmanager.h"

#include <string>

namespace {

// A sign of a known object opens once; signs of none or of unknown objects open one each, so only
// the last few signs stay open.
constexpr int kMostSigns = 4;

void HandleSign(const PacketView& m)
{
    MessageReader r(m);
    uint32_t serial = r.u32();
    uint16_t art = r.u16();
    uint16_t firstLength = r.u16();
    std::string first = r.text(firstLength);
    r.u16();  // not used
    if (!r.ok()) {
        ZQReport::error("sign: its first text (%u bytes) runs past the message of %u bytes; ignored.\n", firstLength,
                        r.length());
        return;
    }
    std::string second = r.textToEnd();
    CObj* owner = serial ? CObjectManager::FindObject(serial) : nullptr;
    if (owner) {
        for (CGump* g = CGumpManager::head(); g; g = g->next)
            if (g->IsSignGump() && g->owner == owner) return;  // this object's sign is open already
    }
    // The sign shows its written text: the second one, or the first when that is all it has.
    const std::string& shown = second.empty() ? first : second;
    MakeRoomForGump([](const CGump& g) { return g.IsSignGump(); }, kMostSigns, "sign: sign windows");
    CGumpManager::AddGump(new CSignGump(CSignGump::kOpenX, CSignGump::kOpenY, art, shown.c_str(), owner));
}

void HandleHuePicker(const PacketView& m)
{
    MessageReader r(m);
    uint32_t serial = r.u32();
    uint16_t graphic = r.u16();
    uint16_t second = r.u16();
    if (!r.ok()) {
        ZQReport::error("hue picker: message of %u bytes is too short; ignored.\n", r.length());
        return;
    }
    if (messageLinks().openHuePicker) messageLinks().openHuePicker(serial, graphic, second);
}

void HandleGenericGump(const PacketView& m)
{
    // Every way a message opens nothing tells its cause (the decoder's error, the bound's refusal):
    // this line is the routine's own step.
    if (!OpenGenericGump(m))
        ZQReport::debug("generic gump: the message of %u bytes opened nothing (malformed or past the limits); ignored.\n",
                        m.length);
}

void HandleWebPage(const PacketView& m)
{
    MessageReader r(m);
    std::string url = r.textToEnd();
    if (!IsOpenableWebAddress(url)) {
        ZQReport::warning("web page: the server's address is not a plain http or https address; not opened.\n");
        return;
    }
    OpenWebPage(url.c_str());
}

}  // namespace

bool IsOpenableWebAddress(const std::string& url) { return platform::isOpenableUrl(url); }

void InstallGumpMessageHandlers()
{
    installPacketHandler(0x8B, HandleSign);
    installPacketHandler(0x95, HandleHuePicker);
    installPacketHandler(0xB0, HandleGenericGump);
    installPacketHandler(0xA5, HandleWebPage);
}
