/*
 * Holds the one shared DataFileSettings object, built on first use.
 */
#include "core/hdconfig.h"

DataFileSettings& dataFileSettings()
{
    static DataFileSettings settings;
    return settings;
}
