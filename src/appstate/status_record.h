// The status record: the block of a mobile's status that the status message stages and that a
// status window copies whole, and the one staged record of the client.
#pragma once

#include <cstdint>

struct StatusRecord {
    static constexpr int kNameBytes = 30;
    char name[kNameBytes] = {};  // at most 29 characters, always zero-terminated
    uint8_t sex = 0;
    uint16_t strength = 0;
    uint16_t dexterity = 0;
    uint16_t intelligence = 0;
    uint16_t hits = 0;
    uint16_t maximumHits = 0;
    uint16_t stamina = 0;
    uint16_t maximumStamina = 0;
    uint16_t mana = 0;
    uint16_t maximumMana = 0;
    uint32_t gold = 0;
    uint16_t armor = 0;
    uint16_t weight = 0;
};

// The record the last status message staged.
inline StatusRecord& stagedStatusRecord()
{
    static StatusRecord record;
    return record;
}
