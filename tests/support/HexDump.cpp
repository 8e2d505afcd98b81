/*
 * Formats bytes as hex dump lines and builds gtest assertion results that compare two byte
 * buffers. When both buffers fit in wholeDumpLimit, the failure message holds the whole dumps.
 * Otherwise it holds a window from 64 bytes before to 192 bytes after the first difference.
 */
#include "tests/support/HexDump.h"

#include <algorithm>
#include <cstdio>

namespace dotwren::test {

namespace {

// Long jobs are dumped only around the first difference.
constexpr std::size_t wholeDumpLimit = 512;
constexpr std::size_t windowBefore = 64;
constexpr std::size_t windowAfter = 192;

// Dumps the lines covering [from, to), starting from the 16-aligned line at or before from: a from
// of 70 starts at offset 64.
std::string dumpLines(std::span<const std::uint8_t> bytes, std::size_t from, std::size_t to)
{
    std::string dump;
    char cell[24];
    // Clamping lets a window reach past the end of the shorter buffer without reading beyond it.
    to = std::min(to, bytes.size());
    for (std::size_t line = from - from % 16; line < to; line += 16) {
        std::snprintf(cell, sizeof cell, "%08zx ", line);
        dump += cell;
        const std::size_t end = std::min(line + 16, to);
        // A short last line is padded with three spaces per missing byte, so the ASCII column
        // stays aligned.
        for (std::size_t i = line; i < line + 16; ++i) {
            if (i < end)
                std::snprintf(cell, sizeof cell, " %02x", bytes[i]);
            dump += i < end ? cell : "   ";
        }
        dump += "  |";
        for (std::size_t i = line; i < end; ++i)
            dump += bytes[i] >= 0x20 && bytes[i] < 0x7F ? char(bytes[i]) : '.';
        dump += "|\n";
    }
    return dump;
}

} // namespace

std::string hexDump(std::span<const std::uint8_t> bytes) { return dumpLines(bytes, 0, bytes.size()); }

std::vector<std::uint8_t> bytesOf(std::string_view text) { return { text.begin(), text.end() }; }

std::vector<std::uint8_t> joinBytes(std::initializer_list<std::vector<std::uint8_t>> parts)
{
    std::vector<std::uint8_t> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

testing::AssertionResult sameBytes(std::span<const std::uint8_t> actual, std::span<const std::uint8_t> expected)
{
    if (std::ranges::equal(actual, expected))
        return testing::AssertionSuccess();
    // mismatch stops at the end of the shorter range, so when one buffer is a prefix of the other,
    // differ is the shorter length.
    const std::size_t differ = std::ranges::mismatch(actual, expected).in1 - actual.begin();
    const bool whole = std::max(actual.size(), expected.size()) <= wholeDumpLimit;
    // For example, 1000-byte buffers differing at 300 are dumped from 236 to 492, and a difference
    // at 30 starts the window at 0. When the whole dumps are shown, to is 512 and dumpLines clamps
    // it to each size.
    const std::size_t from = whole ? 0 : differ - std::min(differ, windowBefore);
    const std::size_t to = whole ? wholeDumpLimit : differ + windowAfter;
    return testing::AssertionFailure() << "bytes differ from offset " << differ << " (actual " << actual.size()
                                       << " bytes, expected " << expected.size() << ")\nactual:\n"
                                       << dumpLines(actual, from, to) << "expected:\n"
                                       << dumpLines(expected, from, to);
}

} // namespace dotwren::test
