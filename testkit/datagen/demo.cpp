#include "datagen/demo.h"
#include "datagen/demo_pages.h"
#include "datagen/shard_accounts.h"
#include "datagen/desktop_writer.h"
#include "datagen/demo_village_art.h"

#include "datagen/config_files.h"
#include "datagen/credits_writer.h"
#include "datagen/demo_creation.h"
#include "datagen/datafiles.h"
#include "datagen/demo_art.h"
#include "datagen/demo_board_art.h"
#include "datagen/demo_books.h"
#include "datagen/demo_mobiles.h"
#include "datagen/demo_world.h"
#include "datagen/demo_controls.h"
#include "datagen/demo_effects.h"
#include "datagen/demo_fonts.h"
#include "datagen/demo_chat.h"
#include "datagen/demo_options.h"
#include "datagen/demo_window_art.h"
#include "datagen/demo_paperdoll_art.h"
#include "datagen/demo_skills.h"
#include "datagen/demo_vendor_art.h"
#include "datagen/demo_course_art.h"
#include "datagen/radar_files.h"
#include "datagen/keyfile_writer.h"
#include "datagen/language_files.h"
#include "datagen/midi_writer.h"
#include "datagen/movie_writer.h"
#include "datagen/sound_writer.h"
#include "datagen/world_files.h"

#include <filesystem>

namespace datagen {

namespace {

// The demo's hue table: the standard wheel, but entry 348, which colours the land of the course
// windows' overview (its first colour the densest land), is a land ramp from meadow green to sand,
// so that the island stands out of the sea there.
// The character list's rows (and the log-in fields) write the selected row in hue 35 and the row
// under the mouse in hue 696: both fell on the wheel's greens, so the demo gives the selected one a
// blue of its own (which reads on the rows' light field), and the two tell apart at a glance.
void setSelectedRowHue(std::vector<HueEntry>& hues)
{
    HueEntry& selected = hues.at(34);
    selected = rampHue(4, 10, 31, 8, selected.name);
}

std::vector<HueEntry> demoHues()
{
    std::vector<HueEntry> hues = standardHues();
    setSelectedRowHue(hues);
    applyDemoCreationHues(hues);
    HueEntry& land = hues.at(348);
    for (int k = 0; k < 32; ++k)
        land.colors[static_cast<size_t>(k)] = rgb555(6 + k * 20 / 31, 18 + k * 6 / 31, 4 + k * 10 / 31);
    land.startColor = land.colors[0];
    land.endColor = land.colors[31];
    land.name = "Land";
    return hues;
}

constexpr int kSkillRecords = 49;
constexpr uint16_t kDemoStatic = 0x0EED;
constexpr uint16_t kDemoFire = 0x0DE3;
constexpr int kDemoFireFrames = 6;
constexpr uint16_t kDemoLamp = 0x0A22;

}  // namespace

// Tile data of what the demo world shows: grass, a pile of coins, a fire, a chest, a lamp, a tree,
// the island's pieces, the worn items and the effects.
void demoTileTables(std::map<int, LandTileEntry>& land, std::map<int, ItemTileEntry>& items)
{
    land[2] = {0, 0, "nodraw"};
    auto item = [&](int id, uint32_t flags, uint8_t height, const std::string& name, uint8_t weight = 10) {
        ItemTileEntry e;
        e.flags = flags;
        e.height = height;
        e.name = name;
        e.weight = weight;
        e.amount = 1;
        items[id] = e;
    };
    item(kDemoStatic, 0x800 | 0x4000, 0, "gold coin%s%");
    item(kDemoFire, 0x1000000 | 0x800000 | 0x4000, 10, "fire", 255);
    item(0x0E7C, 0x200000 | 0x200 | 0x4000, 5, "chest");
    item(kDemoLamp, 0x800000 | 0x4000, 3, "lamp");
    item(0x0CCA, 0x20000 | 0x40 | 0x4000, 20, "tree", 255);
    addDemoWorldTiles(land, items);
    addDemoMobileTiles(items);
    addDemoEffectTiles(items);
    addDemoPaperdollTiles(items);
    addDemoVendorTiles(items);
    addDemoBookTiles(items);
    addDemoCourseTiles(items);
    addDemoBoardTiles(items);
    addDemoVillageTiles(items);
}

namespace {

std::vector<uint8_t> demoTileData()
{
    std::map<int, LandTileEntry> land;
    std::map<int, ItemTileEntry> items;
    demoTileTables(land, items);
    return buildTileData(land, items);
}

std::vector<uint8_t> demoAnimData()
{
    AnimDataEntry fire;
    for (int i = 0; i < kDemoFireFrames; ++i) fire.frames[static_cast<size_t>(i)] = static_cast<int8_t>(i);
    fire.frameCount = kDemoFireFrames;
    fire.interval = 2;
    fire.startInterval = 0;
    std::map<int, AnimDataEntry> records{{kDemoFire, fire}};
    addDemoEffectAnimData(records);
    return buildAnimData(records);
}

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

bool demoSkillUsable(size_t skill) { return skill % 3 != 2; }

const DemoContents& demoContents()
{
    static const DemoContents contents{
        {"Herbalism", "Smithing", "Fishing", "Archery", "Swordplay", "Healing", "Tracking", "Cooking", "Lockpicking",
         "Tailoring", "Carpentry", "Meditation", "Stargazing", "Weaving", "Masonry", "Beekeeping", "Riddling",
         "Whittling", "", "Brewing", "Animal Lore", "Dowsing", "Juggling", "Bookbinding"},
        "Herb Lore",
        demoworld::kOriginX,
        demoworld::kOriginY,
        kDemoFire,
        kDemoFireFrames,
        {{1, "Greenvale"}, {2, "Old Harbour"}, {40, "Crossroads"}},
        kDemoLamp,
        "oil lamp",
    };
    return contents;
}

void demoArtItems(std::vector<Item>& art, std::vector<Item>& gumps)
{
    art = demoArt().art;
    for (Item& item : demoWorldArt()) art.push_back(std::move(item));
    for (Item& item : demoMobileArt()) art.push_back(std::move(item));
    for (Item& item : demoEffectArt()) art.push_back(std::move(item));
    gumps = demoArt().gumps;
    for (Item& item : demoEffectGumpArt()) gumps.push_back(std::move(item));
    addDemoOptionsArt(gumps);
    addDemoChatArt(gumps);
    addDemoWindowArt(gumps);
    addDemoPaperdollArt(art, gumps);
    addDemoBookArt(art, gumps);
    addDemoBoardArt(art, gumps);
    addDemoSkillsArt(gumps);
    addDemoVendorArt(gumps);
    addDemoCourseArt(art, gumps);
    addDemoCreationArt(gumps);
    addDemoVillageArt(art, gumps);
}

bool writeDemoInstall(const std::string& dir, std::string* error)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir, ec)) return fail(error, "cannot create the folder " + dir);
    auto path = [&](int fileId) { return (std::filesystem::path(dir) / kDataFileNames[fileId]).string(); };
    const DemoContents& demo = demoContents();

    // The island: land, statics, textures, multis, light images and its objects' world script.
    std::string worldError;
    if (!writeDemoWorld(dir, &worldError)) return fail(error, worldError);

    // The mobiles' animations.
    if (!writeIndexedPair(path(5), path(6), layOutItems(demoAnimItems()))) return fail(error, "cannot write " + path(5));

    // Art and gump art, the hues, the palette and the animation speeds.
    std::vector<Item> art, gumps;
    demoArtItems(art, gumps);
    if (!writeIndexedPair(path(3), path(4), layOutItems(art)) ||
        !writeIndexedPair(path(11), path(12), layOutItems(gumps)))
        return fail(error, "cannot write the art");
    auto inDir = [&](const char* name) { return (std::filesystem::path(dir) / name).string(); };
    if (!writeFile(inDir("hues.mul"), encodeHues(demoHues())) ||
        !writeFile(inDir("palette.mul"), encodePalette(demoPalette())) ||
        !writeFile(inDir("animinfo.mul"), encodeAnimInfo(demoAnimSpeeds())))
        return fail(error, "cannot write the hues, the palette or the animation speeds");
    // The radar's colours and the overview map of the course windows.
    if (!writeFile(inDir("radarcol.mul"), encodeRadarColors(demoRadarColors())) ||
        !writeFile(inDir("mdoredap.rle"), encodeOverviewMap(demoOverviewMap())))
        return fail(error, "cannot write the radar colours or the overview map");

    std::vector<Item> skills;
    for (size_t i = 0; i < demo.skillNames.size(); ++i)
        if (!demo.skillNames[i].empty())  // an empty name stands for a skill the data lacks
            skills.push_back(Item{static_cast<int32_t>(i), skillItem(demoSkillUsable(i), demo.skillNames[i]), 0});
    if (!writeIndexedPair(path(15), path(16), layOutItems(skills, kSkillRecords)))
        return fail(error, "cannot write the skills");

    VerdataPatch renamed;
    renamed.fileId = 16;
    renamed.item = 0;
    renamed.data = skillItem(demoSkillUsable(0), demo.patchedSkill0);
    VerdataPatch hues;
    hues.fileId = 32;
    hues.item = demoart::kPatchedHueGroup;
    hues.data = encodeHueGroup(demoPatchedHues());
    // The lamp's tile data group, with the lamp renamed.
    std::array<ItemTileEntry, 32> lampGroup{};
    ItemTileEntry& lamp = lampGroup[demo.patchedItem % 32];
    lamp.flags = 0x800000 | 0x8000;
    lamp.height = 3;
    lamp.weight = 10;
    lamp.amount = 1;
    lamp.name = demo.patchedItemName;
    lamp.animation = demoworld::kLampAnim;
    VerdataPatch lampPatch;
    lampPatch.fileId = 30;
    lampPatch.item = 512 + demo.patchedItem / 32;
    lampPatch.data = encodeItemTileGroup(lampGroup);
    // The bitmap and UTF-16 fonts; the patch file replaces one bitmap font.
    std::string why;
    if (!writeDemoFonts(dir, &why)) return fail(error, why);
    const DemoFonts* fonts = nullptr;
    if (!makeDemoFonts(fonts, &why)) return fail(error, why);
    VerdataPatch font;
    font.fileId = 33;
    font.item = demofonts::kPatchedFont;
    font.data = encodeFont(fonts->patchedFont);
    std::string verdata = (std::filesystem::path(dir) / "verdata.mul").string();
    if (!writeFile(verdata, buildVerdata({renamed, hues, lampPatch, font}))) return fail(error, "cannot write " + verdata);

    // The skill groups every character of the demo starts with (the client writes its own copy).
    if (!writeFile(inDir("skillgrp.mul"), demoSkillGroupFile())) return fail(error, "cannot write skillgrp.mul");

    // The world's tables.
    std::vector<RegionEntry> regions;
    for (const auto& [id, name] : demo.regions) {
        RegionEntry r;
        r.id = static_cast<uint16_t>(id);
        r.name = name;
        r.numbers = {static_cast<int16_t>(demo.mapBlockX), static_cast<int16_t>(demo.mapBlockY), 64, 64, 0, 0};
        r.secondName = name + " Guard";
        r.a = static_cast<uint16_t>(id * 10);
        r.c = 7;
        r.d = 1;
        r.e = 3;
        regions.push_back(r);
    }
    if (!writeFile(inDir("tiledata.mul"), demoTileData()) || !writeFile(inDir("animdata.mul"), demoAnimData()) ||
        !writeFile(inDir("regions.mul"), buildRegions(RegionLayout::Extended, regions)))
        return fail(error, "cannot write the world tables");

    // The settings an install ships with (pop-up help on, so that the demo's English shows the
    // help texts), its login server list and the language texts.
    std::string cfg = (std::filesystem::path(dir) / "zq.cfg").string();
    if (!writeConfigFile(cfg, {{"Sound", "on"}, {"Music", "on"}, {"HdUsage", "max"}, {"SpamLimit", "30"},
                               {"PopupHelpEnabled", "on"}}))
        return fail(error, "cannot write " + cfg);
    std::string login = (std::filesystem::path(dir) / "login.cfg").string();
    if (!writeLoginCfg(login, {"127.0.0.1,7775"})) return fail(error, "cannot write " + login);
    // The serving test shard's account and its character.
    if (!writeShardAccounts(inDir(kShardAccountsFileName),
                            {makeShardAccount(kDemoAccountName, kDemoAccountPassword, {kDemoCharacterName})}, &why))
        return fail(error, why);
    if (!writeLanguageFiles(dir, {"enu"})) return fail(error, "cannot write the language files");
    // Sound effects (the index and data pair) and the 49 songs.
    std::vector<SoundItem> sounds = demoSounds();
    addDemoVillageSounds(sounds);
    if (!writeSoundFiles(dir, sounds, kSoundIds, &why) || !writeSongs(dir, &why)) return fail(error, why);
    // The intro movie ("music\intro.wve"), which plays on the first launch.
    if (!writeDemoIntro(dir, &why)) return fail(error, why);
    // The credits roll's text and songs.
    if (!demoCredits().write(inDir("credits.dat"), &why)) return fail(error, why);
    // The professions of character creation.
    const std::string professions = professionText(demoProfessions());
    if (!writeFile(inDir("prof.txt"), std::vector<uint8_t>(professions.begin(), professions.end())))
        return fail(error, "cannot write prof.txt");
    // The first tutorial picture ("tutorial/1gen.tga").
    if (!writeDemoTutorial(dir, &why)) return fail(error, why);
    // Pages in the HTML subset ("html/welcome.htm", "html/mail.htm").
    if (!writeDemoPages(dir, &why)) return fail(error, why);
    // The key names the macros are read with, and a few macros (F3 the paperdoll, F4 the status window,
    // F5 the spellbook, F6 the radar, F7 the skills window, F8 asks for chat, F9 opens the options window, F11 the mail).
    std::string keyNames = keyNamesText(pcKeyNames()), macros = macrosText(demoMacros());
    if (!writeFile(inDir("keynames.txt"), std::vector<uint8_t>(keyNames.begin(), keyNames.end())) ||
        !writeFile(inDir("macros.txt"), std::vector<uint8_t>(macros.begin(), macros.end())))
        return fail(error, "cannot write the key names and macros");
    // The network keys the demo's test shard shares with the client.
    std::string keys = (std::filesystem::path(dir) / "zqkeys.dat").string();
    if (!writeKeyFile(keys)) return fail(error, "cannot write " + keys);
    return true;
}

}  // namespace datagen
