// The layer order of src/: reads the table (src/layers.txt) and finds every include that breaks
// it. A folder may include its own headers and those of the folders on the lines above it; only a
// folder marked "system" may include SDL or operating-system headers. A table name is a folder of
// src/ ("gump") or a sub-folder ("gump/core"): a split folder lists its sub-folders, each with its
// own place in the order, and a file belongs to the longest table name that holds it.
#pragma once

#include <string>
#include <vector>

namespace layering {

struct Layers {
    struct Folder {
        std::string name;     // relative to src/, e.g. "base" or "gump/core"
        int level = 0;        // the table's line, 0 the lowest
        bool system = false;  // may include SDL and operating-system headers
    };
    struct Exception {
        std::string file;     // relative to src/, e.g. "config/config.cpp"
        std::string header;   // as included, e.g. "app/app.h"
    };
    std::vector<Folder> folders;
    std::vector<Exception> exceptions;

    const Folder* find(const std::string& name) const;
    // The table folder that holds a folder of src/ ("gump/core/x" -> "gump/core"): the longest
    // table name that is the folder or one of its parents; null when none is.
    const Folder* owner(const std::string& folder) const;
};

// Parses the table's text; false with a message per bad line in `errors`.
bool parseLayers(const std::string& text, Layers& out, std::vector<std::string>& errors);

// One include that breaks the order, or a folder of src/ the table does not name.
struct Violation {
    std::string file;  // relative to src/
    int line = 0;      // 0 for a folder-level finding
    std::string message;
};

// Checks every .h and .cpp file under srcDir against the table. Files directly in srcDir (the
// program's main file) stand above every folder.
std::vector<Violation> checkTree(const std::string& srcDir, const Layers& layers);

// "file:line: message".
std::string format(const Violation& v);

}  // namespace layering
