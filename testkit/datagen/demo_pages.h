// The demo install's HTML pages ("html/*.htm", UTF-8): pages in the client's HTML subset, as the
// messenger program hands them to the client, for `zq-inspect html` and the tests of the layout.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace datagen {

// Each page's file name (below "html/") and its text.
const std::vector<std::pair<std::string, std::string>>& demoPages();

// Writes the pages into dir/html (created when missing); false with a reason.
bool writeDemoPages(const std::string& dir, std::string* error = nullptr);

}  // namespace datagen
