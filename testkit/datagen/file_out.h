// Writing the generator's files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// Writes the bytes as the whole file; false (with a reason) when it cannot.
bool writeDataFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

}  // namespace datagen
