/*
 * Holds the one shared hook table, created empty on first use.
 */
#include "window/window_hooks.h"


WindowHooks& windowHooks()
{
    static WindowHooks hooks;
    return hooks;
}


