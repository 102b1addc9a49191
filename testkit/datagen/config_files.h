// Writers of the configuration files "zq.cfg" and "login.cfg" (key=value lines, CR LF ends).
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace datagen {

using ConfigLines = std::vector<std::pair<std::string, std::string>>;

// "key=value" lines with CR LF line ends.
std::string configText(const ConfigLines& lines);
bool writeConfigFile(const std::string& path, const ConfigLines& lines);

// A login.cfg naming login servers as "LoginServer=host,port" lines.
bool writeLoginCfg(const std::string& path, const std::vector<std::string>& servers,
                   const std::vector<std::string>& backups = {});

}  // namespace datagen
