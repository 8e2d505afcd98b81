/*
 * Finds the application's log under the XDG state folder and reads it from disk, polling until an
 * expected text appears.
 */
#include "tests/support/AppLogFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace dotwren::test {

namespace {

std::string stateFolder()
{
    // XDG_STATE_HOME counts only when set and non-empty; otherwise HOME=/tmp/h gives
    // /tmp/h/.local/state.
    if (const char* state = std::getenv("XDG_STATE_HOME"); state && *state)
        return state;
    const char* home = std::getenv("HOME");
    return std::string(home ? home : "") + "/.local/state";
}

} // namespace

// The path is fixed at construction, so later changes to the environment do not move it.
AppLogFile::AppLogFile()
    : m_path(stateFolder() + "/dotwren/dotwren.log")
{
}

bool AppLogFile::exists() const { return std::filesystem::exists(m_path); }

std::string AppLogFile::text() const
{
    std::ifstream file(m_path, std::ios::binary);
    // A missing file opens as a failed stream and reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(file), {});
}

bool AppLogFile::waitFor(const std::string& text, std::chrono::milliseconds limit) const
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Rereads the whole file every 20 ms; the deadline is checked only after a failed search, so
    // text already present returns true even with a zero limit.
    while (this->text().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

} // namespace dotwren::test
