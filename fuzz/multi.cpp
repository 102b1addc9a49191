// Fuzz target for multis: the input is one item of "multi.mul" (served by the data cache). A multi
// item is placed with it beside the player, moved, pushed out of range and brought back, and the
// world is left, as the client does with the server's multi items.
#include "data_folder.h"
#include "world/model/multi.h"
#include "world_setup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const std::string& dir = fuzzdata::installFolder("zq-fuzz-multi");
    fuzzworld::startWorld();
    fuzzdata::serveAsPatch(dir, 14, 0, 0, data, size);
    MapManager::mapX = 1000;
    MapManager::mapY = 1000;
    CObjectManager::player->AddToWorld(1000, 1000, 0);
    CObjectManager::HandleMove(0x40000001, 0x4000, 0, 1, 1002, 1002, 0, 0, 0, 0);
    CObjectManager::HandleMove(0x40000001, 0x4000, 0, 1, 1003, 1002, 5, 0, 0, 0);
    CObjectManager::UpdateMovement();
    MapManager::mapX = 1030;
    CObjectManager::UpdateMovement();
    MapManager::mapX = 1000;
    CObjectManager::UpdateMovement();
    if (CDynamicObj* item = CObjectManager::FindObject(0x40000001); item && size % 2) item->Release();
    fuzzworld::emptyWorld();
    return 0;
}
