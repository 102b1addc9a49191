#include "net/packet_manager.h"

#include "core/report.h"

void PacketManager::startup() { ZQReport::message("PacketManager::startup: begin.\n"); }
