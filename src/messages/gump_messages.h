// The window messages: signs (0x8B), the hue picker for dyeing (0x95), server-described generic
// gumps (0xB0) and the request to open a web page (0xA5).
#pragma once

#include <string>

// True for an address the browser may be given: the one rule of platform::isOpenableUrl.
bool IsOpenableWebAddress(const std::string& url);

void InstallGumpMessageHandlers();
