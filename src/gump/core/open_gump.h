// Opening gumps by number (CGumpManager::OpenGump): the registry in which window classes enter the
// numbers they open with the bound of their kind, the single-instance, bound and placement rules,
// and the two container tables (the gump art of a container item, and where items lie inside each
// container gump).
#pragma once

#include "base/rect.h"
#include "gump/core/gump_bounds.h"

#include <cstdint>
#include <functional>

class CGump;
class CObj;

// What a window class gets to build a gump for a number: the request, the gump art's size, the
// screen's size, and the place the rules give it (the class may ignore it).
struct GumpOpenRequest {
    CObj* object = nullptr;
    int number = 0;
    CGump* parent = nullptr;
    int artWidth = 0;
    int artHeight = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    int x = 0;
    int y = 0;
    bool minimized = false;  // 8 (status): another mobile's opens as its health bar
};

// Makes the gump (not yet linked), or null.
using GumpFactory = std::function<CGump*(const GumpOpenRequest&)>;

namespace gumpnumber {
constexpr int Journal = 7;
constexpr int Status = 8;
constexpr int Paperdoll = 10;
constexpr int Shop = 48;
constexpr int Stack = 49;
constexpr int Options = 5000;
constexpr int Radar = 5010;
constexpr int RadarLarge = 5011;
// The registry key of the container gump that any other number opens when a container is wanted.
constexpr int Container = -1;
}  // namespace gumpnumber

// Enters the window class that opens `number` (a number of the gumpnumber table, or Container), with
// the bound of the windows it makes; a null factory takes it out again. Until a class is entered,
// its number opens nothing (logged). Whatever road opens a window by number (a server's message, a
// macro, the desktop), a new top-level window that `bound` counts makes room first
// (MakeRoomForGump), so a number asked for once per object of ever new objects keeps that many at
// most. The windows OpenGump keeps single (journal, options, radar, shop) need none, and a class
// that bounds its kind in its own constructor (the status window's bars) none either.
void RegisterGumpNumber(int number, GumpFactory factory, GumpBound bound = {});
bool IsGumpNumberRegistered(int number);
void ClearGumpNumbers();

// The window of `object` or of a container that holds it, up to the world: closing it could release
// the object (a container window lets its contents go), so a bound never closes it while a window
// for the object opens.
bool ShowsObjectOrHolder(const CGump& g, const CObj& object);

// The gump art of the container gump of a container item's graphic (9 for a graphic not listed).
int32_t GetContainerGumpArt(int graphic);
// The rectangle, in the container gump's coordinates, inside which its items lie ({0, 0, 200, 200}
// for an art not listed).
void GetContainerItemRect(int32_t gumpArt, Rect& rect);
