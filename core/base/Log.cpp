#include "core/base/Log.h"

#include "core/base/ProcessEnd.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <unistd.h>

namespace dotwren {

namespace {

void appendCode(std::string& line, std::string_view lead, unsigned char code)
{
    static constexpr char hex[] = "0123456789abcdef";
    line += lead;
    line += hex[code >> 4];
    line += hex[code & 15];
}

// Appends the text with its control characters written out (a line feed as \n), so that a value from
// outside, such as a document title or a device name, can neither end the line nor forge another one.
void appendEscaped(std::string& line, std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The C1 controls, U+0080 to U+009F, are 0xC2 0x80 to 0xC2 0x9F in UTF-8.
        const bool c1 = byte == 0xC2 && i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
        if (c1) {
            appendCode(line, "\\u00", static_cast<unsigned char>(text[++i]));
        } else if (byte == '\n') {
            line += "\\n";
        } else if (byte == '\r') {
            line += "\\r";
        } else if (byte == '\t') {
            line += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            appendCode(line, "\\x", byte);
        } else {
            line += text[i];
        }
    }
}

} // namespace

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
    appendEscaped(line, text);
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
