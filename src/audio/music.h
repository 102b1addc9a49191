// MusicManager: the game's music, one MIDI song at a time from the "music" folder, with a fade
// before the next song, the 10-second rule, the automatic choice of combat and general songs and
// the song sequence that follows a song's natural end.
#pragma once

#include "audio/songs.h"
#include "config/config.h"
#include "platform/events.h"
#include "platform/midi.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>


// What the music manager needs of other managers. Each default stands in until that manager joins.
struct MusicLinks {
    // Whether the player object exists, and whether it is in war mode. Default: no player.
    std::function<bool()> playerExists;
    std::function<bool()> playerInWarMode;
    // The install folder and the CD folder (CApp's install and CD paths). Default: --data, else the
    // settings store's "ExePath"; and the settings store's "InstCDPath".
    std::function<std::string()> installFolder;
    std::function<std::string()> cdFolder;
};

class MusicManager {
public:
    static constexpr uint32_t kSongGuardMs = 10000;
    static constexpr int kChoiceCalls = 36;
    static constexpr int kFadeStep = 10;

    // Takes the settings, seeds the random numbers with the tick count and readies the sequencer
    // (its soundfont loads in the background).
    MusicManager();
    ~MusicManager();
    // Closes the device and lets the synthesiser go.
    void Shutdown();

    // True when the song plays, is already playing, waits for a fade, or music is off.
    bool PlaySong(int n, bool replace, bool immediate);
    // The automatic choice every 36th call, and one fade step (once per frame).
    void Update();
    void PlayNextSong();
    void Stop();
    void SetVolume(int volume);
    void SetEnabled(bool on);
    bool IsEnabled() const { return m_enabled; }
    int Volume() const { return m_volume; }
    bool Play(const std::string& file, bool replace);
    // "music\<file>" in the install folder, else in the CD folder; empty when in neither.
    std::string BuildPath(const std::string& file) const;

    // The sequencer's notification (the window procedure's MM_MCINOTIFY): a song that reached its
    // end is followed by the next of the sequence; any other notification, or one for an earlier
    // play, changes nothing.
    void OnSequencerNotify(uint32_t status, uint32_t serial);
    // Whether a notification tells that the song of the latest play reached its end by itself.
    bool IsSongEnd(uint32_t status, uint32_t serial) const;
    // Makes the next PlaySong start its song even when it has the number that played last: the
    // credits' own list, which may begin with the song the menu was playing or hold one song that
    // follows itself. (PlaySong keeps a request for the current number as a song already playing.)
    void ForgetCurrentSong() { m_current = -1; }

    // Wiring a manager that joins is one assignment, e.g. links().playerInWarMode = ....
    MusicLinks& links() { return m_links; }
    void SetLinks(MusicLinks links);
    void SetRandomSeed(uint32_t seed) { m_random.seed(seed); }

    // State for the tests.
    int currentSong() const { return m_current; }
    bool songPlaying() const;
    bool deviceOpen() const;
    bool fading() const { return m_fading; }
    int fadeAmount() const { return m_fade; }
    const std::string& waitingSong() const { return m_waiting; }
    int nextSequenceSong() const { return m_next; }
    int appliedVolume() const;
    platform::MidiPlayer* player() const { return m_player.get(); }
    platform::AudioDevice* device() const { return m_device; }

private:
    void applyVolume();
    void closeDevice();
    void reportPlayerWarning();
    bool playerExists() const { return m_links.playerExists && m_links.playerExists(); }
    bool inWarMode() const { return playerExists() && m_links.playerInWarMode && m_links.playerInWarMode(); }

    MusicLinks m_links;
    bool m_enabled;
    int m_volume;
    platform::AudioDevice* m_device = nullptr;
    std::unique_ptr<platform::MidiPlayer> m_player;
    bool m_warned = false;
    int m_current = 0;
    uint32_t m_songStart = 0;
    bool m_fading = false;
    int m_fade = 0;
    std::string m_waiting;
    bool m_volumeApplied = false;
    int m_countdown = kChoiceCalls;
    int m_next = 0;
    std::minstd_rand m_random;
};

// The client's music manager (null until its start-up step made it).
MusicManager* musicManager();
void createMusicManager();
// Menu command 40073: music on or off; returns the new state for the check mark.
bool toggleMusic();
// The window procedure's handling of an MciNotify event.
void onMusicNotifyEvent(const platform::Event& event);
