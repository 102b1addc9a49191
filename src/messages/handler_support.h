// What the message handlers share: the player's serial test, finding a mobile by serial, and the
// guard that keeps a mobile off the draw list while what it wears or shows changes.
#pragma once

#include "world/model/objectmanager.h"
#include "world/model/objects.h"

#include <cstdint>

// True when the serial is the player's own.
inline bool IsPlayerSerial(uint32_t serial)
{
    return CObjectManager::player && CObjectManager::player->serial == serial;
}

// The object with the serial when it is a mobile (the player included), else null.
inline CMobile* FindMobile(uint32_t serial)
{
    CDynamicObj* o = CObjectManager::FindObject(serial);
    return o && o->IsMobile() ? static_cast<CMobile*>(o) : nullptr;
}

// Takes a mobile off the draw list for the length of a change to its equipment or flags and puts it
// back afterwards, so that it is filed with its new bounds; a mobile that was not listed stays out.
class OffDrawList {
public:
    explicit OffDrawList(CMobile& mobile) : m_mobile(mobile), m_listed(mobile.inList != 0)
    {
        if (m_listed) m_mobile.RemoveFromDrawList();
    }
    ~OffDrawList()
    {
        if (m_listed) m_mobile.AddToDrawList();
    }
    OffDrawList(const OffDrawList&) = delete;
    OffDrawList& operator=(const OffDrawList&) = delete;

private:
    CMobile& m_mobile;
    bool m_listed;
};

// The player takes the status flags of a mobile message (off the draw list around the change);
// when they changed, the player's status windows are redrawn.
void TakePlayerStatusFlags(uint8_t flags);
