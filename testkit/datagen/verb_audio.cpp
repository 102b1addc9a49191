// zq-datagen audio DIR: the demo's sound effects ("soundidx.mul", "sound.mul") and its 49 songs
// ("music/*.mid").
#include "datagen/midi_writer.h"
#include "datagen/sound_writer.h"
#include "datagen/verbs.h"

#include <cstdio>
#include <filesystem>

namespace {
// Returns 2 for a wrong argument count, 1 for a failed write and 0 on success.
int run(const datagen::VerbArgs& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: zq-datagen audio DIR\n");
        return 2;
    }
    std::error_code ec;
    // With an error_code a failure does not throw; ec is not read, so the outcome rests on the
    // writers below.
    std::filesystem::create_directories(args[0], ec);
    std::string error;
    // The songs are written only after both sound files have succeeded.
    if (!datagen::writeSoundFiles(args[0], datagen::demoSounds(), datagen::kSoundIds, &error) ||
        !datagen::writeSongs(args[0], &error)) {
        std::fprintf(stderr, "zq-datagen audio: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote soundidx.mul, sound.mul and 49 songs in %s/music\n", args[0].c_str());
    return 0;
}

const datagen::DatagenVerb kVerb("audio", "DIR   the demo's sound effects and songs", run);
}  // namespace
