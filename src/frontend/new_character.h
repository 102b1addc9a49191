// The new character as the creation screens put it together: the profession screen's statistics
// and skills, the creation screen's look, the start-city map's city and slot. The create-character
// request is built from it. The free-choice flag tells the start-city map which cities to offer.
#pragma once

#include <cstdint>
#include <string>

struct NewCharacterRecord {
    std::string name;
    uint8_t sex = 0;  // 0 male, 1 female
    uint8_t strength = 0, dexterity = 0, intelligence = 0;
    int16_t skill[3] = {-1, -1, -1};  // 0 .. 48; -1 none chosen
    uint8_t skillValue[3] = {};
    uint16_t skinHue = 0, hairHue = 0, facialHairHue = 0, shirtHue = 0, pantsHue = 0;
    uint16_t hairItem = 0, facialHairItem = 0;
    uint8_t startCity = 0;
    uint8_t shard = 0;
    uint32_t slot = 0;
};
NewCharacterRecord& newCharacter();

// Set while the profession screen's free choice is active.
bool& professionFreeChoice();

// True when the three skills are pairwise different and each is a skill of the file (0 .. 48):
// only such a choice may leave the profession screen.
bool ThreeDistinctSkills(const int32_t (&skills)[3]);
