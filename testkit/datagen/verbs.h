// zq-datagen: writes synthetic data files in the client's formats. Each verb lives in a file of its
// own and registers itself with a static DatagenVerb.
#pragma once

#include <string>
#include <vector>

namespace datagen {

using VerbArgs = std::vector<std::string>;

struct DatagenVerb {
    DatagenVerb(const char* name, const char* usage, int (*run)(const VerbArgs& args));
};

}  // namespace datagen
