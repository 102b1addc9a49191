// Fuzz target for the log-in and world-entry messages (messages/login_messages.h): the input is a
// list of records {op, length, bytes}; each hands the bytes as the body of 0x82, 0xA8, 0x81, 0xA9,
// 0x86, 0x85, 0x53, 0x1B, 0x76, 0xBD, 0xBE or 0xBF (any length, any values) to its handler, with
// screens that answer "present" so that every branch that fills one runs. 0x8C (which connects)
// and 0x55 (which reads the configuration files) are left to the tests.
#include "../testkit/support/flat_world.h"
#include "appstate/app.h"
#include "messages/login_messages.h"
#include "net/packet_manager.h"
#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

volatile unsigned g_sink;

void setUpOnce()
{
    static bool done = false;
    if (done) return;
    done = true;
    testkit::standInFlatWorld(1000, 1000, [](PacketBuffer& m) { g_sink = g_sink + m.length(); });
    LoginScreenLinks& l = loginScreenLinks();
    l.loginPanelExists = [] { return true; };
    l.characterListExists = [] { return true; };
    l.openWaitingBox = [](const char* text, WaitingBoxOwner, bool, bool) { g_sink = g_sink + text[0]; };
    l.addCharacter = [](const char* name, const char* password, int slot) {
        g_sink = g_sink + static_cast<unsigned>(name[0] + password[0] + slot);
    };
    l.openShardScreen = [](const std::vector<ShardRow>& rows) { g_sink = g_sink + static_cast<unsigned>(rows.size()); };
    l.openServerChoice = [](const std::vector<ShardRow>& rows, const char*) {
        g_sink = g_sink + static_cast<unsigned>(rows.size());
    };
    l.helpMail = [](const std::u16string& a, const std::u16string&, const std::u16string&, const std::u16string& t) {
        g_sink = g_sink + static_cast<unsigned>(a.size() + t.size());
    };
    l.endProgram = [](int code) { g_sink = g_sink + static_cast<unsigned>(code); };
}

struct Handler {
    uint8_t id;
    bool variable;
    void (*handle)(const PacketView&);
};
constexpr Handler kHandlers[] = {
    {0x82, false, HandleLoginDenied},     {0xA8, true, HandleServerList},
    {0x81, true, HandleFirstCharacterList}, {0xA9, true, HandleCharacterList},
    {0x86, true, HandleCharacterListAfterDelete}, {0x85, false, HandleDeleteRefused},
    {0x53, false, HandleLoginError},      {0x1B, false, HandleCharacterConfirmed},
    {0x76, false, HandleAreaChange},      {0xBD, true, HandleVersionQuery},
    {0xBE, true, HandleVersionCheck},     {0xBF, true, HandleGeneral},
};
constexpr size_t kHandlerCount = sizeof kHandlers / sizeof kHandlers[0];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    setUpOnce();
    size_t at = 0;
    std::vector<uint8_t> message;
    for (int records = 0; records < 32 && at + 3 <= size; ++records) {
        const Handler& h = kHandlers[data[at] % kHandlerCount];
        size_t length = static_cast<size_t>(data[at + 1]) << 8 | data[at + 2];
        at += 3;
        size_t n = length < size - at ? length : size - at;
        message.assign(1, h.id);
        if (h.variable) {
            size_t total = n + 3;
            message.push_back(static_cast<uint8_t>(total >> 8));
            message.push_back(static_cast<uint8_t>(total));
        }
        message.insert(message.end(), data + at, data + at + n);
        at += n;
        h.handle(PacketView{message.data(), static_cast<uint32_t>(message.size())});
    }
    g_sink = g_sink + static_cast<unsigned>(theApp().characterCount + shardTable().size());
    return 0;
}
