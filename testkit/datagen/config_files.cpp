/*
 * Turns key and value pairs into settings text and writes it in one go, with the login server list
 * built as ordinary pairs under repeated keys.
 */
#include "datagen/config_files.h"

#include <fstream>

namespace datagen {

std::string configText(const ConfigLines& lines)
{
    std::string out;
    for (const auto& [k, v] : lines) out += k + "=" + v + "\r\n";
    return out;
}

bool writeConfigFile(const std::string& path, const ConfigLines& lines)
{
    // Binary mode keeps Windows from turning CR LF into CR CR LF. A failed open leaves the stream
    // failed, so the result is false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << configText(lines);
    return static_cast<bool>(out);
}

bool writeLoginCfg(const std::string& path, const std::vector<std::string>& servers,
                   const std::vector<std::string>& backups)
{
    ConfigLines lines;
    for (const std::string& s : servers) lines.push_back({"LoginServer", s});
    for (const std::string& s : backups) lines.push_back({"BackupLoginServer", s});
    return writeConfigFile(path, lines);
}

}  // namespace datagen
