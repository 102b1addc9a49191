/*
 * Holds the shared window hooks and settings, each built on first use.
 */
#include "core/window_hooks.h"

#include "core/window_settings.h"

WindowHooks& windowHooks()
{
    static WindowHooks hooks;
    return hooks;
}

WindowSettings& windowSettings()
{
    static WindowSettings settings;
    return settings;
}
