#include "core/services.h"

#include "core/music.h"
#include "core/sound.h"

Services& services()
{
    static Services s;
    return s;
}

void wireServices(Services& s)
{
    // Managers join here as they are built; until then their entries stay empty.
    s.soundUpdate = [] {
        if (SoundManager* m = soundManager()) m->Update();
    };
    s.musicUpdate = [] {
        if (MusicManager* m = musicManager()) m->Update();
    };
}
