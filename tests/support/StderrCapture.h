#pragma once

#include <string>

namespace dotwren::test {

// Captures what is written to standard error, the log, while it lives or until finish().
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Restores standard error and returns what was written meanwhile.
    std::string finish();

private:
    std::string m_path;
    int m_fd = -1;
    int m_saved = -1;
};

} // namespace dotwren::test
