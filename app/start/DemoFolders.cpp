#include "app/start/DemoFolders.h"

#include "core/base/Log.h"
#include "core/settings/SettingsStore.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

namespace dotwren {

namespace {

std::string& demoRoot()
{
    static std::string root;
    return root;
}

void removeDemoRoot()
{
    std::error_code ignored;
    std::filesystem::remove_all(demoRoot(), ignored);
}

std::string runtimeFolder()
{
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    return runtime && *runtime && std::filesystem::is_directory(runtime, ignored) ? runtime : "";
}

} // namespace

void useDemoFolders()
{
    const std::filesystem::path settings = SettingsStore::path();
    // The session's runtime folder goes at logout, so a run that was killed leaves nothing for long.
    std::error_code ignored;
    std::filesystem::path temporary = runtimeFolder();
    if (temporary.empty())
        temporary = std::filesystem::temp_directory_path(ignored);
    if (temporary.empty())
        temporary = "/tmp";
    std::string root = (temporary / "dotwren-demo-XXXXXX").string();
    if (!::mkdtemp(root.data()))
        fail("Can’t make a folder for the demonstration’s settings in " + temporary.string());
    demoRoot() = root;
    // The process ends through quick_exit, or through exit when it fails before it runs.
    std::at_quick_exit(removeDemoRoot);
    std::atexit(removeDemoRoot);
    const std::string config = root + "/config";
    std::filesystem::create_directories(config, ignored);
    // The demonstration starts from the user's choices (printer model, label size) and changes only its copy.
    std::filesystem::copy_file(settings, config + "/" + settings.filename().string(), ignored);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The data folder holds the printer queue's description, the state folder the windows' frames.
    const std::pair<const char*, const char*> others[]
        = { { "XDG_DATA_HOME", "/data" }, { "XDG_STATE_HOME", "/state" } };
    for (const auto& [variable, name] : others) {
        std::filesystem::create_directories(root + name, ignored);
        ::setenv(variable, (root + name).c_str(), 1);
    }
}

} // namespace dotwren
