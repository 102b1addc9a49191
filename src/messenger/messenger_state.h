// The messenger's process-wide state (what the link, the stores and the windows share), its
// settings, and what it asks of the client above it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

enum MessengerLaunch { kLaunchNone = 0, kLaunchStarted = 1, kLaunchConnected = 3, kLaunchFailed = 4 };

// The body a window waits for: the action that asked (7 reply, 10 forward, 49 read, -1 none) and
// which window asked.
struct PendingBodyRequest {
    int32_t action = -1;
    bool fromList = false;
    bool fromReader = false;
};

struct MessengerState {
    int32_t launch = kLaunchNone;
    uint64_t lastReconnectMs = 0;  // monotonic; 0 before the first attempt
    bool attempted = false;
    int32_t ownNumber = -1;
    int32_t viewState = 0;  // MessengerViewState
    bool newAddress = false;
    PendingBodyRequest pending;
    int childPid = -1;      // the program this client started, -1 none
    std::string token;      // the per-run proof the program sends first
    std::string clientToken;  // the per-run proof this client sends first, for the program to check
};
MessengerState& messengerState();

// Settings of the deployment and of tests.
struct MessengerSettings {
    std::string mailDomain = "mail.zq.invalid";
    // The program: empty is "vqn" in the install folder.
    std::string program;
    uint16_t port = 5300;
    // How long after starting the program the link keeps trying to connect, and how often.
    uint32_t startupConnectMs = 10000;
    uint32_t startupRetryMs = 200;
    uint32_t reconnectSeconds = 60;
    // How long a connected peer has to prove itself with the token: a listener that accepts and
    // stays silent is given up after this and the link is tried again as a lost one.
    uint32_t trustDeadlineMs = 5000;
};
MessengerSettings& messengerSettings();

// What the messenger asks of the client (filled where it joins; each empty entry does what its
// comment says).
struct MessengerLinks {
    // The unread count may have changed: the paperdolls' mail bags redraw. Empty: nothing.
    std::function<void()> unreadChanged;
};
MessengerLinks& messengerLinks();
