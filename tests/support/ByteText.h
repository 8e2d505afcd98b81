#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dotwren::test {

// "7E 01 0A" → the bytes; blanks between pairs are optional.
std::vector<std::uint8_t> hexBytes(std::string_view hex);
// The bytes of a text, unchanged.
std::vector<std::uint8_t> textBytes(std::string_view text);
// The parts one after another.
std::vector<std::uint8_t> joined(std::initializer_list<std::vector<std::uint8_t>> parts);
// Bytes as upper-case hex pairs separated by blanks, for failure messages.
std::string hexPairs(std::span<const std::uint8_t> bytes);

} // namespace dotwren::test
