// The music manager.
#include "audio/music.h"
#include "config/config.h"
#include "data/filemanager.h"

#include "audio/audio_device.h"
#include "base/busy_lock.h"
#include "base/lifecycle.h"
#include "base/options.h"
#include "base/report.h"
#include "platform/clock.h"
#include "platform/settings.h"

#include <algorithm>
#include <filesystem>

namespace {

std::unique_ptr<MusicManager> g_musicManager;

// Joins a folder and a relative name written with backslashes.
std::string joinFolder(const std::string& folder, const std::string& relative)
{
    std::string rel = relative;
    std::replace(rel.begin(), rel.end(), '\\', '/');
    if (folder.empty()) return std::string();
    return folder.back() == '/' ? folder + rel : folder + "/" + rel;
}

bool hasMusicFolder(const std::string& folder)
{
    std::error_code ec;
    return !folder.empty() && std::filesystem::is_directory(joinFolder(folder, "music"), ec);
}

bool isFile(const std::string& path)
{
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

}  // namespace

MusicManager::MusicManager()
    : m_enabled(config().Music), m_volume(std::clamp(config().MusicVol, 0, 255)),
      m_random(platform::clock().ticks())
{
    m_links.installFolder = [] { return std::string(FileManager::getHDPath() ? FileManager::getHDPath() : ""); };
    m_links.cdFolder = [] { return std::string(FileManager::getCDPath() ? FileManager::getCDPath() : ""); };
    // The system's MIDI volume is not touched on this platform, so there is none to save and restore:
    // the music volume is the synthesiser's own gain.
    m_device = acquireAudioDevice();
    if (m_device) {
        // The soundfont loads in the background while the client starts, when there is music to play.
        platform::MidiPlayer::Options options;
        options.preload = hasMusicFolder(m_links.installFolder()) || hasMusicFolder(m_links.cdFolder());
        m_player = std::make_unique<platform::MidiPlayer>(*m_device, options);
    }
}

MusicManager::~MusicManager() { Shutdown(); }

void MusicManager::Shutdown()
{
    closeDevice();
    m_player.reset();
    if (m_device) {
        releaseAudioDevice();
        m_device = nullptr;
    }
}

void MusicManager::SetLinks(MusicLinks links)
{
    if (!links.installFolder) links.installFolder = m_links.installFolder;
    if (!links.cdFolder) links.cdFolder = m_links.cdFolder;
    m_links = std::move(links);
}

bool MusicManager::deviceOpen() const { return m_player && m_player->isOpen(); }

bool MusicManager::songPlaying() const { return m_player && m_player->isOpen() && m_player->isPlaying(); }

int MusicManager::appliedVolume() const { return std::clamp(m_volume - m_fade, 0, 255); }

// Both channels of the MIDI output at v x 256 of 65535.
void MusicManager::applyVolume()
{
    if (m_player) m_player->setVolume(static_cast<float>(appliedVolume() * 256) / 65535.0f);
}

void MusicManager::closeDevice()
{
    if (m_player) m_player->close();
}

std::string MusicManager::BuildPath(const std::string& file) const
{
    std::string relative = "music\\" + file;
    std::string hd = joinFolder(m_links.installFolder ? m_links.installFolder() : std::string(), relative);
    if (isFile(hd)) return hd;
    std::string cd = joinFolder(m_links.cdFolder ? m_links.cdFolder() : std::string(), relative);
    if (isFile(cd)) return cd;
    return std::string();
}

bool MusicManager::Play(const std::string& file, bool replace)
{
    if (!m_enabled) return true;
    if (songPlaying() || m_fading) {
        m_fading = true;
        m_waiting = file;
        return true;
    }
    if (deviceOpen()) {
        if (!replace) return false;
        closeDevice();
    }
    std::string path = BuildPath(file);
    if (path.empty() || !m_player) return false;
    reportPlayerWarning();
    std::string error;
    if (!m_player->open(path, &error)) return false;
    if (!m_player->play()) {
        closeDevice();
        return false;
    }
    return true;
}

bool MusicManager::PlaySong(int n, bool replace, bool immediate)
{
    if (shutdownSequenceStarted) {
        ZQReport::error("MusicManager::PlaySong: 'shutdownSequenceStarted'. program would probably crash if we did "
                        "not 'return FALSE'!\n");
        return false;
    }
    uint32_t now = platform::clock().ticks();
    if (songPlaying() && !immediate && now - m_songStart < kSongGuardMs) return true;
    // Numbers come from the server: a negative one is refused like one past the table.
    if (n < 0 || n >= kSongCount) return false;
    if (!m_enabled || n == m_current) return true;
    bool played;
    {
        BusyLockGuard busy;
        played = Play(kSongFiles[n], replace);
    }
    if (!played) return false;
    if (!m_volumeApplied) {
        applyVolume();
        m_volumeApplied = true;
    }
    m_current = n;
    m_songStart = now;
    return true;
}

// Once the soundfont's load is over: why the music is silent, if it is. The load is not waited
// for: a song asked for before it is over begins when it is.
void MusicManager::reportPlayerWarning()
{
    if (m_warned || !m_player || !m_player->ready()) return;
    m_warned = true;
    std::string warning = m_player->warning();
    if (!warning.empty()) ZQReport::warning("MusicManager: %s\n", warning.c_str());
}

void MusicManager::Update()
{
    reportPlayerWarning();
    if (--m_countdown <= 0) {
        m_countdown = kChoiceCalls;
        if (m_enabled && playerExists()) {
            bool combatPlaying = songPlaying() && m_current >= kFirstCombatSong &&
                                 m_current < kFirstCombatSong + kCombatSongCount;
            if (inWarMode()) {
                if (!combatPlaying) PlaySong(kFirstCombatSong + static_cast<int>(m_random() % kCombatSongCount), true, true);
            } else if (combatPlaying || !songPlaying()) {
                PlaySong(static_cast<int>(m_random() % kGeneralSongCount), true, combatPlaying);
            }
        }
    }
    if (m_fading) {
        m_fade += kFadeStep;
        if (m_volume - m_fade >= 0 && songPlaying()) {
            applyVolume();
            return;
        }
        m_fade = 0;
        applyVolume();
        m_fading = false;
        closeDevice();
        std::string waiting;
        waiting.swap(m_waiting);
        BusyLockGuard busy;
        Play(waiting, true);
    }
}

void MusicManager::PlayNextSong()
{
    int n = m_next;
    if (!PlaySong(n, false, false)) return;
    if (!playerExists()) {
        m_next = (n + 1) % kSongCount;
    } else if (inWarMode()) {
        m_next = n >= kFirstCombatSong && n < kFirstCombatSong + kCombatSongCount - 1 ? n + 1 : kFirstCombatSong;
    } else {
        m_next = n >= 0 && n < kGeneralSongCount - 1 ? n + 1 : 0;
    }
}

bool MusicManager::IsSongEnd(uint32_t status, uint32_t serial) const
{
    return status == platform::kMusicNotifySuccessful && m_player && serial == m_player->playSerial();
}

void MusicManager::OnSequencerNotify(uint32_t status, uint32_t serial)
{
    if (!IsSongEnd(status, serial)) return;
    if (m_fading || songPlaying()) return;  // a fade in progress starts its own song
    // The song ended by itself; the finished device is closed so that the next one can open.
    closeDevice();
    PlayNextSong();
}

// Closes the device. A fade under way is dropped with it, so that its waiting song does not start
// the moment after the music was stopped.
void MusicManager::Stop()
{
    closeDevice();
    if (m_fading) {
        m_fading = false;
        m_fade = 0;
        m_waiting.clear();
        applyVolume();
    }
}

void MusicManager::SetVolume(int volume)
{
    m_volume = std::clamp(volume, 0, 255);
    applyVolume();
}

void MusicManager::SetEnabled(bool on)
{
    m_enabled = on;
    if (!on) closeDevice();
}

MusicManager* musicManager() { return g_musicManager.get(); }

void createMusicManager()
{
    g_musicManager = std::make_unique<MusicManager>();
    // Ended before the static destructors close the audio device it plays into (see the sound
    // manager's).
    static const bool atExit = [] {
        std::atexit([] { g_musicManager.reset(); });
        return true;
    }();
    (void)atExit;
}

bool toggleMusic()
{
    MusicManager* m = musicManager();
    if (!m) return false;
    m->SetEnabled(!m->IsEnabled());
    return m->IsEnabled();
}

void onMusicNotifyEvent(const platform::Event& event)
{
    if (event.kind != platform::EventKind::MciNotify) return;
    if (MusicManager* m = musicManager()) m->OnSequencerNotify(event.wParam, static_cast<uint32_t>(event.lParam));
}
