/*
 * Holds the one settings object, built on first call, never freed.
 */
#include "data/data_settings.h"

DataSettings& dataSettings()
{
    static DataSettings* s = new DataSettings();
    return *s;
}
