#pragma once

#include <string>
#include <utility>
#include <vector>

namespace dotwren::test {

// A temporary folder that stands in for HOME and the XDG folders while it lives.
class TempHome {
public:
    TempHome();
    ~TempHome();
    TempHome(const TempHome&) = delete;
    TempHome& operator=(const TempHome&) = delete;

    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// Makes the folders of a home below path and gives the variables that name them (HOME, XDG_*).
std::vector<std::pair<std::string, std::string>> makeHomeFolders(const std::string& path);

// A fresh empty folder below the current HOME.
std::string makeTempDir(const std::string& name);

} // namespace dotwren::test
