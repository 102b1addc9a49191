// Fuzz target for world scripts (`world/scene/world_script.h`, `zq --world-objects`): any text parsed and
// every message it holds applied to the object manager around a player standing in the world, then
// the world emptied.
#include "world/scene/world_script.h"
#include "world_setup.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzworld::startWorld();
    MapManager::mapX = 1000;
    MapManager::mapY = 1000;
    CObjectManager::player->AddToWorld(1000, 1000, 0);
    RunWorldScriptText(std::string(reinterpret_cast<const char*>(data), size));
    CObjectManager::UpdateMovement();
    fuzzworld::emptyWorld();
    return 0;
}
