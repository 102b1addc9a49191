// The controls' links: what the mouse manager, minimising, the simple gumps and the buttons fill
// in the gump framework's links and the window's mouse hooks (installControlLinks,
// installControlWindowHooks), the journal window's controls (installJournalControls); what the text fields and choice lists ask of the front end
// (ControlLinks, which a higher folder fills); and the checks the controls make before they call a
// gump they only point at (GumpIsLinked, GumpWatch).
#pragma once

#include "gump/core/gump_manager.h"
#include "gump/core/gump_watch.h"

#include <cstdint>
#include <functional>

class CGump;
struct GumpLinks;
struct JournalControls;
struct WindowHooks;

struct ControlLinks {
    // CShardMapGump::SelectShard: an entry of a shard list without a target field was chosen.
    // Empty: nothing beyond the shard name.
    std::function<void(CGump* list, int32_t id, const char* text)> selectShard;
    // The sort buttons of the shard list: SortServersByTimeZone, SortServersByFullness and
    // SortServersByPing reorder the servers, refill the list and set its first marked id. Empty:
    // the button does nothing.
    std::function<void(CGump* list)> sortByTimeZone;
    std::function<void(CGump* list)> sortByFullness;
    std::function<void(CGump* list)> sortByPing;
    // The front end's main menu exists. Empty: it does not.
    std::function<bool()> mainMenuExists;
};

ControlLinks& controlLinks();

// True when the gump is a live gump of the tree: a top-level gump or a child of one, at any depth.
// Controls keep plain pointers to their owner window and target field, which may be deleted while
// the control lives; they check with this before calling them.
bool GumpIsLinked(const CGump* gump);
// True when the gump is the window or one of its children, at any depth.
bool GumpIsWithin(const CGump* window, const CGump* gump);


// The capture, the mouse position and cursor size, minimising and the slot grid, the waiting box
// and the death menu, and the buttons' minimised state.
void installControlLinks(GumpLinks& links);
// The mouse messages, the cursor operations and opening gumps by number.
void installControlWindowHooks(WindowHooks& hooks);
// The journal window's controls: buttons of art, the scroll thumb and its track, the resize frame
// (width fixed, height from 220).
void installJournalControls(JournalControls& controls);
