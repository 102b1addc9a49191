#include "datagen/demo.h"

#include "datagen/config_files.h"
#include "datagen/datafiles.h"
#include "datagen/keyfile_writer.h"
#include "datagen/language_files.h"
#include "datagen/midi_writer.h"
#include "datagen/movie_writer.h"
#include "datagen/sound_writer.h"

#include <filesystem>

namespace datagen {

namespace {

constexpr int kSkillRecords = 49;
constexpr uint16_t kGrassTile = 3;
constexpr uint16_t kDemoStatic = 0x0EED;

std::vector<uint8_t> skillItem(bool usable, const std::string& name)
{
    std::vector<uint8_t> bytes(name.size() + 1);
    bytes[0] = usable ? 1 : 0;
    for (size_t i = 0; i < name.size(); ++i) bytes[i + 1] = static_cast<uint8_t>(name[i]);
    return bytes;
}

bool fail(std::string* error, const std::string& what)
{
    if (error) *error = what;
    return false;
}

}  // namespace

const DemoContents& demoContents()
{
    static const DemoContents contents{
        {"Herbalism", "Smithing", "Fishing", "Archery", "Swordplay", "Healing", "Tracking", "Cooking", "Lockpicking",
         "Tailoring", "Carpentry", "Meditation"},
        "Herb Lore",
        1024,
        1024,
    };
    return contents;
}

bool writeDemoInstall(const std::string& dir, std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir, ec)) return fail(error, "cannot create the folder " + dir);
    auto path = [&](int fileId) { return (std::filesystem::path(dir) / kDataFileNames[fileId]).string(); };
    const DemoContents& demo = demoContents();

    // Land: 8 x 8 blocks of grass at height 0; one static on the first block.
    std::map<int32_t, MapBlock> blocks;
    for (int bx = 0; bx < 8; ++bx) {
        for (int by = 0; by < 8; ++by) {
            MapBlock b;
            for (MapCell& c : b.cells) c = MapCell{kGrassTile, 0};
            blocks[mapBlockNumber(demo.mapBlockX + bx * 8, demo.mapBlockY + by * 8)] = b;
        }
    }
    if (!writeMapFile(path(0), blocks)) return fail(error, "cannot write " + path(0));

    std::vector<uint8_t> statics;
    putLe16(statics, kDemoStatic);
    statics.push_back(3);  // x in the block
    statics.push_back(3);  // y in the block
    statics.push_back(0);  // z
    putLe16(statics, 0);   // hue
    int32_t firstBlock = mapBlockNumber(demo.mapBlockX, demo.mapBlockY);
    if (!writeSparseIndex(path(1), kMapBlockCount, {{firstBlock, IndexRecord{0, 7, 0}}}) ||
        !writeFile(path(2), statics))
        return fail(error, "cannot write the statics");

    // The pairs whose content later formats fill: one record without an item, and a data file that
    // is not empty (an empty file cannot be mapped).
    for (int index : {3, 5, 9, 11, 13}) {
        IndexedFile f = layOutItems({}, 1);
        f.data.assign(4, 0);
        if (!writeIndexedPair(path(index), path(index + 1), f)) return fail(error, "cannot write " + path(index));
    }

    std::vector<Item> skills;
    for (size_t i = 0; i < demo.skillNames.size(); ++i)
        skills.push_back(Item{static_cast<int32_t>(i), skillItem(i % 3 != 2, demo.skillNames[i]), 0});
    if (!writeIndexedPair(path(15), path(16), layOutItems(skills, kSkillRecords)))
        return fail(error, "cannot write the skills");

    VerdataPatch renamed;
    renamed.fileId = 16;
    renamed.item = 0;
    renamed.data = skillItem(true, demo.patchedSkill0);
    std::string verdata = (std::filesystem::path(dir) / "verdata.mul").string();
    if (!writeFile(verdata, buildVerdata({renamed}))) return fail(error, "cannot write " + verdata);

    // The settings an install ships with, its login server list and the language texts.
    std::string cfg = (std::filesystem::path(dir) / "zq.cfg").string();
    if (!writeConfigFile(cfg, {{"Sound", "on"}, {"Music", "on"}, {"HdUsage", "max"}, {"SpamLimit", "30"}}))
        return fail(error, "cannot write " + cfg);
    std::string login = (std::filesystem::path(dir) / "login.cfg").string();
    if (!writeLoginCfg(login, {"127.0.0.1,7775"})) return fail(error, "cannot write " + login);
    if (!writeLanguageFiles(dir, {"enu"})) return fail(error, "cannot write the language files");
    // Sound effects (the index and data pair) and the 49 songs.
    std::string why;
    if (!writeSoundFiles(dir, demoSounds(), kSoundIds, &why) || !writeSongs(dir, &why)) return fail(error, why);
    // The intro movie ("music\intro.wve"), which plays on the first launch.
    if (!writeDemoIntro(dir, &why)) return fail(error, why);
    // The network keys the demo's test shard shares with the client.
    std::string keys = (std::filesystem::path(dir) / "zqkeys.dat").string();
    if (!writeKeyFile(keys)) return fail(error, "cannot write " + keys);
    return true;
}

}  // namespace datagen
