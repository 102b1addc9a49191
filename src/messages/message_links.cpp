#include "messages/message_links.h"

#include "appstate/app_hooks.h"
#include "world/objects.h"

MessageLinks& messageLinks()
{
    static MessageLinks links;
    return links;
}

void ShowSystemText(const char* text, uint16_t hue, int font)
{
    MessageLinks& l = messageLinks();
    if (l.systemText) l.systemText(text, hue, font);
    else if (appHooks().addSystemText) appHooks().addSystemText(text);
}

void ShowObjectText(CObj& owner, const char* text, uint16_t hue, int font, const char* speaker)
{
    MessageLinks& l = messageLinks();
    if (l.objectText) l.objectText(owner, text, hue, font, speaker);
    else owner.AddText(text, hue, font, nullptr, 0);
}
