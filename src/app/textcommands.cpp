// Typed text commands, sent at once or after the user picked a target.
#include "appstate/app.h"
#include "net/builders.h"
#include "net/client_sock.h"
#include "window/window_hooks.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {
constexpr int kTypeNumber = 47;  // the command given by its number
constexpr int kTypeName = 39;    // the command given by its name
constexpr int kPointerCursor = 17;

// One command waits at a time: StartTargetedCommand overwrites this record, and complete reads it
// when the pick arrives.
struct PendingCommand {
    std::string name;
    int kind = 0;  // 0 immediate, 1 location, 2 object
    // 0 means the command goes by its name; any other number takes precedence over the name.
    int number = 0;
};
PendingCommand g_pending;

void sendAndEnd(int type, const char* text)
{
    CApp::SendTextCommand(type, text);
    theApp().CancelTarget();
    if (windowHooks().setCursorType) windowHooks().setCursorType(kPointerCursor);
}

// Runs directly with a null pick for kind 0, otherwise as the target callback. Number 12 at a
// location pick of 100, 200, 5 gives "12 100 200 5", sent as type 47; with number 0 the name leads
// and the type is 39.
void complete(const TargetPick* pick)
{
    const PendingCommand& c = g_pending;
    char text[512];
    bool byNumber = c.number != 0;
    if (c.kind == 0) {
        if (byNumber) std::snprintf(text, sizeof text, "%d", c.number);
        else std::snprintf(text, sizeof text, "%s", c.name.c_str());
    } else if (c.kind == 1) {
        if (!pick) {
            theApp().CancelTarget();
            return;
        }
        if (byNumber) std::snprintf(text, sizeof text, "%d %d %d %d", c.number, pick->x, pick->y, pick->z);
        else std::snprintf(text, sizeof text, "%s %d %d %d", c.name.c_str(), pick->x, pick->y, pick->z);
    } else {
        // Every kind other than 0 and 1 ends up here. A pick that is neither a world object nor a
        // player ends the targeting with nothing sent.
        bool object = pick && (pick->kind == TargetPick::WorldObject || pick->kind == TargetPick::Player);
        if (!object) {
            theApp().CancelTarget();
            return;
        }
        if (byNumber) std::snprintf(text, sizeof text, "%d %d", c.number, static_cast<int>(pick->serial));
        else std::snprintf(text, sizeof text, "%s %d", c.name.c_str(), static_cast<int>(pick->serial));
    }
    sendAndEnd(byNumber ? kTypeNumber : kTypeName, text);
}
}  // namespace

void CApp::SendTextCommand(int type, const char* text)
{
    // Without a connection the command is dropped silently, yet sendAndEnd still ends the
    // targeting.
    if (!currentConnection()) return;
    const char* t = text ? text : "";
    PacketStorage<1024> message;
    BuildTextCommand(message, static_cast<uint8_t>(type), t, static_cast<uint32_t>(std::strlen(t)));
    sendToCurrentConnection(message);
}

void CApp::SendTextCommand67() { SendTextCommand(67, ""); }

void CApp::StartTargetedCommand(const char* name, int kind, int number)
{
    // The name is copied, so the caller's string need not last until the pick.
    g_pending = PendingCommand{name ? name : "", kind, number};
    if (kind == 0) {
        complete(nullptr);
        return;
    }
    if (windowHooks().setCursorType) windowHooks().setCursorType(kPointerCursor);
    CApp& app = theApp();
    app.BeginTarget();
    app.targetCallback = complete;
}
