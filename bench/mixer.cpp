// The mixer's cost: eight voices at different frequencies (the sound manager's pitch spread), alone
// and with a song on the MIDI synthesiser, rendering 10 s of audio per iteration. The counter
// "cpu_per_audio_s" is the CPU time spent per second of audio (0.001 = 0.1 % of a core).
#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/midi.h"
#include "datagen/midi_writer.h"
#include "datagen/sound_writer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr double kSeconds = 10.0;

struct Rig {
    std::unique_ptr<platform::AudioDevice> device;
    std::vector<platform::SoundBuffer*> voices;
    std::unique_ptr<platform::MidiPlayer> midi;
};

Rig makeRig(bool music)
{
    Rig rig;
    platform::AudioDevice::Options options;
    options.manualPump = true;
    std::string error;
    rig.device = platform::AudioDevice::open(options, &error);
    rig.device->playPrimary();
    // Eight looping voices, each with a tone at its own pitch, as the spread of the sound manager gives.
    for (int v = 0; v < 8; ++v) {
        platform::AudioResult r;
        platform::SoundBuffer* b = rig.device->createBuffer(platform::AudioFormat{22048, 1, 16}, 65536, &r);
        std::vector<int16_t> tone = datagen::toneSamplesCount(220.0 * (v + 1), 32768, 8000);
        uint8_t *p1, *p2;
        uint32_t n1, n2;
        b->lock(0, 65536, &p1, &n1, &p2, &n2);
        std::memcpy(p1, tone.data(), n1);
        b->unlock(p1, n1, p2, n2);
        b->setFrequency(22048 - 1984 + 496 * v);
        b->setPan(-2500 + 700 * v);
        b->setVolume(-100 * v);
        b->play(true);
        rig.voices.push_back(b);
    }
    if (music) {
        rig.midi = std::make_unique<platform::MidiPlayer>(*rig.device);
        std::string path = (std::filesystem::temp_directory_path() /
                            ("zq-bench-song-" + std::to_string(std::random_device{}()) + ".mid"))
                               .string();
        std::vector<uint8_t> song = datagen::songBytes(38);  // a combat song: drums, bass and lead
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(song.data()),
                                                    static_cast<std::streamsize>(song.size()));
        rig.midi->open(path, &error);
        std::remove(path.c_str());
        rig.midi->play();
    }
    return rig;
}

double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void run(benchmark::State& state, bool music)
{
    Rig rig = makeRig(music);
    if (music && !rig.midi->warning().empty()) state.SetLabel(rig.midi->warning());
    std::vector<int16_t> out(2 * platform::AudioDevice::kMaxBlockFrames);
    size_t frames = static_cast<size_t>(kSeconds * rig.device->mixRate());
    double cpu = 0;
    for (auto _ : state) {
        double before = cpuSeconds();
        for (size_t done = 0; done < frames; done += platform::AudioDevice::kMaxBlockFrames) {
            rig.device->render(out.data(), platform::AudioDevice::kMaxBlockFrames);
            if (music && !rig.midi->isPlaying()) rig.midi->play();  // keep the song going
        }
        benchmark::DoNotOptimize(out.data());
        cpu += cpuSeconds() - before;
    }
    state.counters["cpu_per_audio_s"] = cpu / (kSeconds * static_cast<double>(state.iterations()));
}

void BM_EightVoices(benchmark::State& state) { run(state, false); }
void BM_EightVoicesAndMusic(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_EightVoices)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EightVoicesAndMusic)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
