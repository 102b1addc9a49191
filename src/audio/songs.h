// The 49 songs by number: the names of the MIDI files in the install folder's "music" folder, in the
// order of their roles (general themes, places, kinds of place, combat, approach, death, victory).
#pragma once

constexpr int kSongCount = 49;
constexpr int kFrontEndSong = 8;
constexpr int kFirstCombatSong = 38;
constexpr int kCombatSongCount = 3;
constexpr int kGeneralSongCount = 9;
constexpr int kDeathSong = 42;

constexpr const char* kSongFiles[kSongCount] = {
    // 0-8: general themes; 8 is the front end's
    "vale_morning.mid", "long_road.mid", "hearthfire.mid", "wanderer.mid", "quiet_fields.mid", "river_song.mid",
    "stone_and_sky.mid", "northern_wind.mid", "orvane_theme.mid",
    // 9-24: particular places
    "corvessa.mid", "harbour_town.mid", "greywatch.mid", "emberfall.mid", "saltmarsh.mid", "highcrest.mid",
    "mirewood.mid", "brightwater.mid", "ashford.mid", "thornkeep.mid", "sunreach.mid", "frostmere.mid",
    "duskhollow.mid", "ironvale.mid", "seabreak.mid", "windmoor.mid",
    // 25-37: caves, dungeons, forests, towns, jungles, mountains, plains, sailing, swamps, taverns
    "cave.mid", "dungeon_deep.mid", "dungeon_dark.mid", "forest_green.mid", "forest_old.mid", "town_market.mid",
    "town_square.mid", "jungle.mid", "mountain_pass.mid", "open_plains.mid", "sailing.mid", "swamp.mid",
    "tavern.mid",
    // 38-40: combat
    "combat_clash.mid", "combat_charge.mid", "combat_stand.mid",
    // 41 approach, 42 death, 43 victory
    "approach.mid", "death.mid", "victory.mid",
    // 44-48: particular places
    "lighthouse.mid", "sunken_isle.mid", "glass_spire.mid", "old_mill.mid", "crossroads.mid",
};
