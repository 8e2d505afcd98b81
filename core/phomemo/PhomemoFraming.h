#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dotwren {

// Wraps a payload of at most 65,535 bytes in a Phomemo link frame: 7E 01, the escaped length,
// payload and checksum, then 7E. A longer payload is a caller's mistake and throws std::length_error.
std::vector<std::uint8_t> phomemoFrame(std::span<const std::uint8_t> payload);

// The framed serial-number request.
const std::vector<std::uint8_t>& phomemoHello();
// The same request unframed, for printers that ignore frames.
const std::vector<std::uint8_t>& phomemoRetry();
// The raw status queries: raster mode, firmware, cover state, Bluetooth version.
const std::vector<std::uint8_t>& phomemoQuery();

// Payload bytes per framed packet of job data.
inline constexpr std::size_t phomemoFrameSize = 256;

} // namespace dotwren
