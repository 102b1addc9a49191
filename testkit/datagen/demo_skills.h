// The demo install's skills, profile and tips windows: their gump art (the skills window's own
// strip, the group and use marks, the labels, the dotted leader (2101, also the spellbook's and the
// bulletin message's divider), the dividers of the profile, the headings, arrows and
// tick of the tips window, the minimised pictures) and the skill groups file, with the damaged
// variants the tests use.
#pragma once

#include "datagen/art_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// The windows' gump art (ids the other demo art does not draw).
std::vector<int32_t> demoSkillsGumpIds();
Picture demoSkillsGumpPicture(int32_t id);
void addDemoSkillsArt(std::vector<Item>& gumps);

// "skillgrp.mul": a uint32 count (written as given, for the damaged variants), names of groups 1
// to count - 1 in 17 bytes each, and the 50 skills' group numbers.
std::vector<uint8_t> skillGroupFile(uint32_t count, const std::vector<std::string>& names,
                                    const std::array<int32_t, 50>& groups);
// The demo's groups: "Crafts" and "Wilds" beside the first group.
std::vector<uint8_t> demoSkillGroupFile();

}  // namespace datagen
