#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace dotwren {

// LZO1X-1 compression through liblzo2. Each call compresses its input as an independent stream
// that ends with the format's own end marker (0x11 0x00 0x00). One compressor belongs to one job:
// its work memory and output buffer must not be shared between threads.
class LzoCompressor {
public:
    LzoCompressor();

    // The compressed bytes, valid until the next call.
    std::span<const std::uint8_t> compress(std::span<const std::uint8_t> input);

private:
    std::unique_ptr<std::uint64_t[]> m_workMemory;
    std::unique_ptr<std::uint8_t[]> m_output;
    std::size_t m_capacity = 0;
};

} // namespace dotwren
