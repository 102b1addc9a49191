// Stand-ins for the application core and the gump framework that record what the network layer
// asks of them.
#pragma once

#include "net/net_hooks.h"

#include <string>
#include <vector>

namespace nettest {

// Queries are answered from fixed values or from public members, so a test sets the answers first
// and reads the counters afterwards. The speech and emote hues and fonts differ, so a message
// built from the wrong pair shows.
class RecordingApp : public NetAppHooks {
public:
    void ChooseServer(int list) override;
    ChosenServer chosenServer(uint32_t& address, uint16_t& port) override;
    bool rememberedLogin(std::string& account, std::string& password, uint8_t& key) const override;
    void VerifyAccount(const char* account, const char* password, uint8_t key) override;
    void userLanguageCode(char out[4]) const override;
    uint16_t speechHue() const override { return 0x0035; }
    uint16_t speechFont() const override { return 3; }
    uint16_t emoteHue() const override { return 0x0022; }
    uint16_t emoteFont() const override { return 1; }
    uint32_t targetId() const override { return 0x42; }
    uint8_t targetCursorFlag() const override { return cursorFlag; }
    // Only counts: the cursor flag stays as it was until clearTargetCursorFlag sets it to 0.
    void CancelTarget() override { ++cancelCalls; }
    void clearTargetCursorFlag() override { cursorFlag = 0; }

    std::vector<int> chooseCalls;  // the list asked for, per call
    int verifyCalls = 0;
    uint32_t serverAddress = 0;
    uint16_t serverPort = 0;
    uint8_t cursorFlag = 1;
    int cancelCalls = 0;
};

class RecordingGumps : public NetGumpHooks {
public:
    void OpenWaitingGump(const char* message, bool button, bool logOut) override;
    void deleteHeldItem() override { ++heldItemDeletes; }
    void UpdateDeathFade() override { ++frames; }
    uint32_t lastTargetSerial() const override { return lastTarget; }
    void setLastTargetObject(uint32_t serial) override { lastTarget = serial; }
    // A location replaces an object target by setting the serial to 0. The reverse does not hold:
    // setLastTargetObject leaves the old coordinates and graphic in place. The unnamed int is
    // dropped.
    void setLastTargetLocation(int x, int y, int, uint16_t graphic) override
    {
        lastTarget = 0;
        lastX = x, lastY = y, lastGraphic = graphic;
    }
    void OpenLastTargetBar(uint32_t serial) override { bars.push_back(serial); }
    void clearPendingNameRequest() override { ++nameRequestClears; }
    // Lowers the inherited flag only; the messages already recorded in boxes stay.
    void closeWaitingBox() { m_waitingBox = false; }

    std::vector<std::string> boxes;
    std::vector<bool> boxLogOut;
    int heldItemDeletes = 0;
    int frames = 0;
    uint32_t lastTarget = 0;
    int lastX = 0, lastY = 0;
    uint16_t lastGraphic = 0;
    std::vector<uint32_t> bars;
    int nameRequestClears = 0;
};

// Installs both for the life of the object.
struct ScopedHooks {
    // Members are built before the constructor's body and destroyed after the destructor's, so
    // both recorders are alive whenever those bodies run.
    RecordingApp app;
    RecordingGumps gumps;
    ScopedHooks();
    ~ScopedHooks();
};

}  // namespace nettest
