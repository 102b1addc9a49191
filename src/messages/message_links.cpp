/*
 * Gives the message handlers one way to reach text, sound, music and the browser. Each wrapper
 * looks up the shared links at the time of the call, so an entry filled or emptied later takes
 * effect on the next call. A filled entry replaces the default wholly.
 */
#include "messages/message_links.h"

#include "audio/music.h"
#include "audio/sound.h"
#include "gump/controls/browser_question.h"
#include "gump/text/text_manager.h"
#include "window/mainwindow.h"
#include "world/model/objects.h"

MessageLinks& messageLinks()
{
    // Built on the first call, so code that runs during static initialisation can already fill
    // entries.
    static MessageLinks links;
    return links;
}

void ShowSystemText(const char* text, uint16_t hue, int font)
{
    MessageLinks& l = messageLinks();
    if (l.systemText) l.systemText(text, hue, font);
    else TextManager::AddSystemText(hue, font, text);
}

void ShowObjectText(CObj& owner, const char* text, uint16_t hue, int font, const char* speaker)
{
    MessageLinks& l = messageLinks();
    if (l.objectText) l.objectText(owner, text, hue, font, speaker);
    else {
        // The prefix is shared state that must be set before the text is added; the reset below
        // keeps it off later texts.
        if (speaker) TextManager::SetSpeakerPrefix(speaker);
        owner.AddText(text, hue, font, nullptr, 0);
        TextManager::prefix() = BarkPrefix{};
    }
}

void SwitchSoundStream(int id)
{
    MessageLinks& l = messageLinks();
    if (l.switchSoundStream) l.switchSoundStream(id);
    else if (SoundManager* s = soundManager()) s->SwitchStream(id);
}

void PlaySoundAt(int id, int x, int y, int z)
{
    MessageLinks& l = messageLinks();
    // The default passes no height on: z reaches only a filled entry.
    if (l.playSound) l.playSound(id, x, y, z);
    else if (SoundManager* s = soundManager()) s->PlaySound3D(id, x, y, 1.0f, false, 0, false);
}

void PlaySongNumber(int song)
{
    MessageLinks& l = messageLinks();
    if (l.playSong) l.playSong(song);
    else if (MusicManager* m = musicManager()) m->PlaySong(song, true, false);
}

void OpenWebPage(const char* url)
{
    MessageLinks& l = messageLinks();
    if (l.openWebPage) {
        l.openWebPage(url);
        return;
    }
    // The server names the address: the player is asked first, one question at a time.
    AskToOpenUrl(url ? url : "");
}
