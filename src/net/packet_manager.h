// PacketManager: the message layer's start-up hook and the field writers of outgoing messages.
#pragma once

class PacketManager {
public:
    static void startup();
};
