// The world's part of dragging: the drag item made from the object manager's lifted-item record,
// the object under a game view point and the ground drop (range, line of sight, drop height), put
// into dragLinks(); and the game view's picker of the draw item under a point, which the game view
// fills when it joins.
#pragma once

#include "gump/core/drag_gump.h"

#include <functional>

class CDrawItem;
struct LiftedItem;

// The drag item of a lifted item (tile data and the graphic's classes looked up).
DragItem MakeDragItem(const LiftedItem& lifted);
// The ground drop at a game view point, with the draw item under it (null: nothing happens).
GroundDrop GroundDropAt(const CDrawItem* under, int& tileX, int& tileY, int& z);
// A refused drop sends the lifted item back where it was lifted from (CObjectManager::liftedItem):
// the equip on the layer of the mobile that wore it, the drop into its container at its place, or the
// drop onto its place on the ground. False when no item is held, what held it went, or there is no
// connection.
bool ReturnLiftedItem();
// The draw item (land included) under a game view point; empty until the game view joins.
std::function<CDrawItem*(int viewX, int viewY)>& drawItemAtViewPoint();
// Fills dragLinks()'s world entries and worldHooks().createDragGump.
void InstallWorldDragLinks();
