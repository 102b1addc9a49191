/*
 * Dumps a byte buffer to a path, replacing what was there; one stream test after the write also
 * catches a failed open.
 */
#include "datagen/file_out.h"

#include <fstream>

namespace datagen {

bool writeDataFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        if (error) *error = "cannot write '" + path + "'";
        return false;
    }
    return true;
}

}  // namespace datagen
