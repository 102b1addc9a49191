// A temporary folder that is removed with everything in it when the object goes.
#pragma once

#include <string>

namespace testkit {

class TempDir {
public:
    explicit TempDir(const std::string& prefix = "zqtest");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return m_path; }
    // path() + "/" + name
    std::string file(const std::string& name) const;

private:
    std::string m_path;
};

// Removes a folder tree; true when it is gone.
bool removeTree(const std::string& path);

}  // namespace testkit
