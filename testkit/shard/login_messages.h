// The login and game servers' log-in messages, written from the protocol's layout: refusals,
// the game-server list, both character lists, the game server's address, log-in errors, the world
// entry, the area change, the version messages and the walk keys and help mail of 0xBF.
#pragma once

#include "shard/world_messages.h"

#include <cstdint>
#include <string>
#include <vector>

namespace shard {

struct ShardListEntry {
    uint16_t index = 0;
    std::string name;
    uint8_t load = 0;
    int8_t timeZone = 0;
    uint32_t address = 0x7F000001;
};
struct CharacterSlot {
    std::string name, password;
};
struct StartCityEntry {
    uint8_t value = 0;
    std::string city, area;
};
struct FirstFormServer {
    uint8_t index = 0;
    std::string name;  // at most 16 bytes, may end in " <zone>"
};

Bytes loginDenied(uint8_t reason);                                                          // 0x82
Bytes gameServerList(uint8_t nextLoginKey, const std::vector<ShardListEntry>& entries);      // 0xA8
Bytes firstCharacterList(uint8_t nextLoginKey, const std::vector<CharacterSlot>& characters,
                         const std::vector<FirstFormServer>& servers,
                         const std::vector<StartCityEntry>& cities);                           // 0x81
Bytes characterList(const std::vector<CharacterSlot>& characters,
                    const std::vector<StartCityEntry>& cities);                                // 0xA9
Bytes characterListAfterDelete(const std::vector<CharacterSlot>& characters);                 // 0x86
Bytes deleteRefused(uint8_t reason);                                                        // 0x85
Bytes gameServerAddress(uint32_t address, uint16_t port, uint32_t key);                     // 0x8C
Bytes loginError(uint8_t code);                                                             // 0x53
struct CharacterConfirm {
    uint32_t serial = 0;
    uint16_t body = 400;
    uint16_t x = 0, y = 0;
    int16_t z = 0;
    uint8_t direction = 0;
    uint8_t area = 0;
    uint16_t areaX = 0, areaY = 0, areaWidth = 6144, areaHeight = 4096;
};
Bytes characterConfirmed(const CharacterConfirm& c);                                        // 0x1B
Bytes loginComplete();                                                                      // 0x55
Bytes areaChange(uint8_t area, uint16_t x, uint16_t y, uint16_t width, uint16_t height);     // 0x76
Bytes versionQuery();                                                                       // 0xBD
Bytes versionCheck(uint32_t value);                                                         // 0xBE
Bytes helpMail(const std::string& address, const std::string& name, const std::string& subject,
               const std::string& text);                                                    // 0xBF 3

}  // namespace shard
