/*
 * Gives each test a fresh home: a unique folder under the system temporary directory, holding
 * config, data, state, cache and runtime folders, all exported through the XDG variables and HOME.
 * The destructor removes the folder and ignores any errors.
 */
#include "tests/support/TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace dotwren::test {

TempHome::TempHome()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "dotwren-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern becomes the path of the created folder.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary home");
    m_path = pattern;
    for (const auto& [name, value] : makeHomeFolders(m_path))
        setenv(name.c_str(), value.c_str(), 1);
}

TempHome::~TempHome()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::pair<std::string, std::string>> makeHomeFolders(const std::string& path)
{
    for (const char* folder : { "config", "data", "state", "cache", "runtime" })
        std::filesystem::create_directories(path + "/" + folder);
    // The runtime folder's permissions are replaced with owner-only access, as the XDG runtime
    // directory must have.
    std::filesystem::permissions(
        path + "/runtime", std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    return { { "HOME", path }, { "XDG_CONFIG_HOME", path + "/config" }, { "XDG_DATA_HOME", path + "/data" },
        { "XDG_STATE_HOME", path + "/state" }, { "XDG_CACHE_HOME", path + "/cache" },
        { "XDG_RUNTIME_DIR", path + "/runtime" } };
}

std::string makeTempDir(const std::string& name)
{
    // The folder is placed under the current HOME, so it lands inside the temporary home once one
    // has been set.
    const char* home = std::getenv("HOME");
    std::string pattern = std::string(home ? home : "/tmp") + "/" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

} // namespace dotwren::test
