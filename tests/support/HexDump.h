#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dotwren::test {

// Sixteen bytes a line: offset, hex and printable ASCII.
std::string hexDump(std::span<const std::uint8_t> bytes);

// The bytes of a text, for building expected jobs: bytesOf("CLS\r\n").
std::vector<std::uint8_t> bytesOf(std::string_view text);

// The parts one after another: joinBytes({header, raster, trailer}).
std::vector<std::uint8_t> joinBytes(std::initializer_list<std::vector<std::uint8_t>> parts);

// Byte-for-byte equality; on a mismatch the message holds the first differing offset and both hex dumps.
// Use as EXPECT_TRUE(sameBytes(actual, expected)).
testing::AssertionResult sameBytes(std::span<const std::uint8_t> actual, std::span<const std::uint8_t> expected);

} // namespace dotwren::test
