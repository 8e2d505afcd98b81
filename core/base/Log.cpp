#include "core/base/Log.h"

#include "core/base/EscapedText.h"
#include "core/base/ProcessEnd.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <unistd.h>

namespace dotwren {

std::string LogFormatter::string(std::chrono::system_clock::time_point when) const
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local {};
    localtime_r(&seconds, &local);
    char text[32];
    const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return std::string(text, length);
}

const LogFormatter& logFormatter()
{
    static const LogFormatter formatter;
    return formatter;
}

void say(std::string_view text)
{
    std::string line = "[" + logFormatter().string(std::chrono::system_clock::now()) + "] ";
    line += escapedControls(text);
    line += '\n';
    // One write per line keeps lines from different threads whole.
    const char* data = line.data();
    size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(STDERR_FILENO, data, left);
        // A signal handled meanwhile is no reason to lose the line.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        left -= static_cast<size_t>(written);
    }
}

void fail(std::string_view text)
{
    say("Error: " + std::string(text));
    endProcess(1);
}

std::string num(double value)
{
    // Infinities and whole values beyond 64 bits take the "%.2f" form instead of overflowing.
    constexpr double twoTo63 = 9223372036854775808.0;
    const double rounded = std::round(value);
    if (rounded == value && rounded >= -twoTo63 && rounded < twoTo63)
        return std::to_string(static_cast<std::int64_t>(rounded));
    return twoDecimals(value);
}

std::string twoDecimals(double value)
{
    // to_chars ignores the process locale: the decimal point is always a point.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 2);
    return std::string(text, result.ptr);
}

} // namespace dotwren
