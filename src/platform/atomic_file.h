// Replacing a file whole and safely: the new bytes go to a temporary file beside the target, which
// is flushed to disk and renamed over it. A crash, a full disk or a write error leaves the old file.
#pragma once

#include <string>

namespace platform {

// False (and the old file untouched) when the new file could not be written completely.
bool writeFileAtomic(const std::string& path, const std::string& bytes);

// True when path names an existing regular file.
bool isRegularFile(const std::string& path);
// True when path names an existing folder.
bool isDirectory(const std::string& path);

}  // namespace platform
