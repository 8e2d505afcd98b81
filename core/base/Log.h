#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace dotwren {

// Formats the time stamps of log lines as "yyyy-MM-dd HH:mm:ss" in local time.
class LogFormatter {
public:
    std::string string(std::chrono::system_clock::time_point when) const;
};

// The shared formatter of say(), created once on first use.
const LogFormatter& logFormatter();

// Writes "[time] text" and a line feed to standard error in one write; safe from any thread. Control
// characters in the text are written escaped (a line feed as \n), so every call is one line.
void say(std::string_view text);

// Logs "Error: " + text and ends the process with status 1, as endProcess does.
[[noreturn]] void fail(std::string_view text);

// A whole number without decimals, anything else with two: 2 → "2", 101.6 → "101.60".
std::string num(double value);

// Always two decimals, as "%.2f" gives in the C locale: 612 → "612.00", 283.4645 → "283.46".
std::string twoDecimals(double value);

} // namespace dotwren
