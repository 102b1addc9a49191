// The client's audio as a person or a script meets it: `zq --headless --audio-out` writes what it
// played, and `zq-inspect sound` shows and writes a sound item as the client decodes it.
#include "platform/midi.h"

#include "datagen/midi_writer.h"
#include "datagen/sound_writer.h"
#include "support/demo_install.h"
#include "support/files.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_env.h"
#include "support/wav_reader.h"
#include "zq_test_paths.h"

#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Runs the built programs as child processes and judges them by exit code, printed text and the
// WAV files they leave. The client's test checks the log and the recording's format and duration
// first, then its loudness through rms, which needs a soundfont. The inspector's test rewrites the
// sound files in a temporary copy of the demo install, so the shared one stays as it was. The
// helper works on a range of interleaved samples: indexes past the end add nothing to the sum but
// still count in the divisor, and an empty range gives 0.
double rms(const std::vector<int16_t>& s, size_t from, size_t to)
{
    double sum = 0;
    for (size_t i = from; i < to && i < s.size(); ++i) sum += static_cast<double>(s[i]) * s[i];
    return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0;
}

TEST(ClientAudio, HeadlessRunWritesTheStartSongToTheWavFile)
{
    testkit::TempDir folder;
    std::string error;
    std::string wav = folder.file("out.wav");
    testkit::ProcessResult r = testkit::runProcess({ZQ_BINARY, "--headless", "--data", testkit::demoInstallDir(),
                                                    "--audio-out", wav, "--exit-after-ms", "1500"});
    ASSERT_TRUE(r.exited) << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string log = testkit::readTextFile(testkit::stateDir() + "/ZQReport0.log");
    EXPECT_NE(log.find("AudioDevice: headless output at 44100 samples per second."), std::string::npos) << log;
    EXPECT_NE(log.find("writing everything mixed to '" + wav + "'"), std::string::npos) << log;

    testkit::WavData out;
    ASSERT_TRUE(testkit::readWavFile(wav, out, &error)) << error;
    EXPECT_EQ(out.samplesPerSecond, 44100u);
    EXPECT_EQ(out.channels, 2);
    // The samples interleave two channels, so 132300 of them are 66150 frames, or 1.5 seconds.
    double seconds = out.samples.size() / 2.0 / 44100.0;
    EXPECT_GT(seconds, 1.2);
    // A slow machine may run past the 1500 ms asked for, so the upper bound grows with the
    // measured time of the process.
    EXPECT_LT(seconds, 1.5 + r.wallSeconds);
    // Skipping only here keeps the log, format and duration checks in force on machines without a
    // soundfont.
    if (platform::findSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont: the song plays silently";
    // Song 8 is heard in the last second of the run.
    size_t end = out.samples.size();
    EXPECT_GT(rms(out.samples, end - 2 * 44100, end), 100.0);
}

TEST(ClientAudio, AudioOutNeedsHeadless)
{
    testkit::ProcessResult r = testkit::runProcess({ZQ_BINARY, "--audio-out", "x.wav"});
    EXPECT_EQ(r.exitCode, 64);
    EXPECT_NE(r.err.find("--audio-out works with --headless only"), std::string::npos) << r.err;
}

TEST(InspectSound, ShowsAndWritesTheItemAsTheClientPlaysIt)
{
    testkit::TempDir data;
    std::filesystem::copy(testkit::demoInstallDir(), data.path(),
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    std::vector<int16_t> chirp = datagen::chirpSamples(500, 2000, 250, 9000);
    // Item 86 has a record but no samples, which the inspector must tell apart from an id without
    // an item.
    std::vector<datagen::SoundItem> items = {{85, "chime", chirp}, {86, "empty", {}}};
    std::string error;
    ASSERT_TRUE(datagen::writeSoundFiles(data.path(), items, datagen::kSoundIds, &error)) << error;
    // A record that points past the end of sound.mul.
    std::vector<uint8_t> index = testkit::readBinaryFile(data.file("soundidx.mul"));
    // Records are 12 bytes, so item 87 starts at byte 1044, with its offset in the first four
    // bytes, low byte first, and its length after them.
    index[87 * 12 + 0] = 0x00;
    index[87 * 12 + 1] = 0x00;
    index[87 * 12 + 2] = 0x10;  // offset 0x100000
    index[87 * 12 + 3] = 0x00;
    index[87 * 12 + 4] = 100;
    testkit::writeBinaryFile(data.file("soundidx.mul"), index);

    std::string wav = data.file("85.wav");
    testkit::ProcessResult r =
        testkit::runProcess({ZQ_INSPECT_BINARY, "sound", "--data", data.path(), "85", "--wav", wav});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The first item written starts at offset 0, and its length is the 40-byte header plus two
    // bytes for each 16-bit sample.
    EXPECT_NE(r.out.find("record:      offset 0, length " + std::to_string(40 + 2 * chirp.size())), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("header:      \"chime\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("samples:     " + std::to_string(chirp.size())), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("plays:       yes"), std::string::npos) << r.out;
    testkit::WavData out;
    ASSERT_TRUE(testkit::readWavFile(wav, out, &error)) << error;
    EXPECT_EQ(out.samplesPerSecond, 22048u);
    EXPECT_EQ(out.channels, 1);
    EXPECT_EQ(out.samples, chirp);

    struct Case {
        const char* id;
        const char* says;
    };
    // An item that cannot be played is still a question answered, so these runs exit with 0; 654
    // is the first id past the range.
    for (Case c : {Case{"3", "plays:       no (no item)"}, Case{"86", "no samples after the 40-byte header"},
                   Case{"87", "the item cannot be read"}, Case{"654", "record:      none"},
                   Case{"-5", "ids run from 0 to 653"}}) {
        testkit::ProcessResult q = testkit::runProcess({ZQ_INSPECT_BINARY, "sound", "--data", data.path(), c.id});
        EXPECT_EQ(q.exitCode, 0) << c.id;
        EXPECT_NE(q.out.find(c.says), std::string::npos) << c.id << ": " << q.out;
    }
    // Leaving out --data exits with 2, a data folder that does not exist with 1.
    EXPECT_EQ(testkit::runProcess({ZQ_INSPECT_BINARY, "sound", "85"}).exitCode, 2);
    EXPECT_EQ(testkit::runProcess({ZQ_INSPECT_BINARY, "sound", "--data", data.file("none"), "85"}).exitCode, 1);
}

}  // namespace
