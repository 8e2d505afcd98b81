#pragma once

#include <chrono>
#include <string>

namespace dotwren::test {

// The desktop application's log file, $XDG_STATE_HOME/dotwren/dotwren.log, as the test's XDG folders
// place it; read from outside, as a user opens it.
class AppLogFile {
public:
    AppLogFile();

    const std::string& path() const { return m_path; }
    bool exists() const;
    // The whole file, empty while there is none.
    std::string text() const;
    // Waits until the file holds the text; false when the limit passes first.
    bool waitFor(const std::string& text, std::chrono::milliseconds limit = std::chrono::seconds(60)) const;

private:
    std::string m_path;
};

} // namespace dotwren::test
