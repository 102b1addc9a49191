#include "core/services.h"

Services& services()
{
    static Services s;
    return s;
}

void wireServices(Services& s)
{
    // Managers join here as they are built; until then their entries stay empty.
    (void)s;
}
