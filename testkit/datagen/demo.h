// The demo install: a small folder of data files, in the client's formats, that the client starts on.
#pragma once

#include <string>
#include <vector>

namespace datagen {

// What the demo holds, for tests that read it back.
struct DemoContents {
    std::vector<std::string> skillNames;  // skills 0.. as the data file holds them (before patches)
    std::string patchedSkill0;            // the name "verdata.mul" gives skill 0
    int mapBlockX = 0;                    // the first block with land, in tiles
    int mapBlockY = 0;
};
const DemoContents& demoContents();

// Writes the demo install into `dir` (created when missing): the 17 data files of the data-file
// table, "verdata.mul", "zq.cfg", "login.cfg", the language files, the demo sounds and songs, the intro movie and the network key file
// "zqkeys.dat". False with a reason when a file cannot be written.
bool writeDemoInstall(const std::string& dir, std::string* error = nullptr);

}  // namespace datagen
