// Starting other programs and opening web pages in the user's browser.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Starts program with its arguments in workingDirectory (empty: the client's own) and returns its
// process id, or -1 when it could not start (browserLaunchBadDirectory tells whether the folder
// was the reason). The child is reaped when it ends. No shell is involved: each argument reaches
// the program as it is.
int64_t LaunchProgram(const std::string& workingDirectory, const std::string& program,
                      const std::vector<std::string>& args);

// Opens url in the browser (the desktop's "xdg-open" with the address as its one argument). Only
// http, https and mailto addresses are opened; others, and a missing browser, give -1.
int64_t LaunchBrowser(const std::string& workingDirectory, const std::string& url);

// True when the last launch failed because its working directory was not a folder.
bool browserLaunchBadDirectory();
