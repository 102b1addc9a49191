/*
 * Thin factories that build buttons and thumbs and return them as plain CGump pointers, which the
 * caller links.
 */
#include "gump/controls/list_scroll_parts.h"

#include "gump/controls/button_gump.h"
#include "gump/controls/thumb_gump.h"

CGump* MakeListButton(int x, int y, ListButtonKind kind, ListButtonCallback callback, int32_t upArt, int32_t downArt,
                      int32_t hoverArt)
{
    auto* button = new CButtonGump(x, y, nullptr, static_cast<int>(kind), 0, callback, upArt, downArt, 0);
    button->hoverArt = hoverArt;
    return button;
}

CGump* MakeListThumb(int x, int y, int trackEnd, int32_t art)
{
    return new CThumbGump(x, y, true, trackEnd, nullptr, art);
}

void SetListThumbPosition(CGump* thumb, int index, int count)
{
    // A null pointer or another kind of gump is ignored, which keeps the cast valid.
    if (thumb && thumb->IsThumbGump()) static_cast<CThumbGump*>(thumb)->SetPosition(index, count);
}

// MakeListButton passes the kind on by number, so the two enumerations must agree.
static_assert(static_cast<int>(ListButtonKind::Push) == CButtonGump::kPush);
static_assert(static_cast<int>(ListButtonKind::AutoRepeat) == CButtonGump::kAutoRepeat);
