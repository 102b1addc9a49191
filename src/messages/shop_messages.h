// The handlers of the shop and bill windows' messages: 0x74 (the prices and names of a vendor
// container's goods), 0x9E (the vendor's sell list, which opens the sell window) and 0x3B (the
// answer to a purchase or sale: refresh or close).
#pragma once

void InstallShopMessageHandlers();
