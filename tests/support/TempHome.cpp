#include "tests/support/TempHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace dotwren::test {

TempHome::TempHome()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "dotwren-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary home");
    m_path = pattern;
    for (const char* folder : {"config", "data", "state", "cache", "runtime"})
        std::filesystem::create_directories(m_path + "/" + folder);
    std::filesystem::permissions(m_path + "/runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    setenv("HOME", m_path.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_path + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_path + "/data").c_str(), 1);
    setenv("XDG_STATE_HOME", (m_path + "/state").c_str(), 1);
    setenv("XDG_CACHE_HOME", (m_path + "/cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (m_path + "/runtime").c_str(), 1);
}

TempHome::~TempHome()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

std::string makeTempDir(const std::string& name)
{
    const char* home = std::getenv("HOME");
    std::string pattern = std::string(home ? home : "/tmp") + "/" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

} // namespace dotwren::test
