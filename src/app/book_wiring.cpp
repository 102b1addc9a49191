// The books joined to the client: a book's window closes when its book leaves the world.
#include "app/services.h"

#include "gump/gump_manager.h"
#include "ingame/book_gump.h"
#include "world/objects.h"
#include "world/world_hooks.h"

void wireBookWindows()
{
    static int observer = -1;
    if (observer < 0)
        observer = addObjectGoneObserver([](CObj& o) {
            if (!o.IsDynamic()) return;
            const uint32_t serial = static_cast<CDynamicObj&>(o).serial;
            while (CBookGump* b = CBookGump::OfBook(serial)) {
                b->Forget();
                delete b;
            }
        });
}
