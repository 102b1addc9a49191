// The gump framework's links that the mouse manager, minimising, the simple gumps and the buttons
// fill, and the window's mouse hooks: what the application wires when these parts join.
#pragma once

struct GumpLinks;
struct WindowHooks;

// The capture, the mouse position and cursor size, minimising and the slot grid, the waiting box
// and the death menu, and the buttons' minimised state.
void installControlLinks(GumpLinks& links);
// The mouse messages, the cursor operations and opening gumps by number.
void installControlWindowHooks(WindowHooks& hooks);
