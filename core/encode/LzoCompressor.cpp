#include "core/encode/LzoCompressor.h"

#include "core/base/Failure.h"

#include <lzo/lzo1x.h>

namespace dotwren {

namespace {

void initialiseLzo()
{
    // lzo_init checks that the library matches the header; it is needed once per process.
    static const bool ready = lzo_init() == LZO_E_OK;
    if (!ready)
        throw Failure("Cannot start the LZO compressor");
}

} // namespace

// Both buffers are left uninitialised: the compressor clears what it uses of its work memory, and
// untouched pages of a large label's worst-case output buffer then cost nothing.
LzoCompressor::LzoCompressor()
    : m_workMemory(std::make_unique_for_overwrite<std::uint64_t[]>(
        (LZO1X_1_MEM_COMPRESS + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t)))
{
    initialiseLzo();
}

std::span<const std::uint8_t> LzoCompressor::compress(std::span<const std::uint8_t> input)
{
    // The format's worst case for incompressible input.
    const std::size_t worstCase = input.size() + input.size() / 16 + 64 + 3;
    if (worstCase > m_capacity) {
        m_output = std::make_unique_for_overwrite<std::uint8_t[]>(worstCase);
        m_capacity = worstCase;
    }
    lzo_uint written = m_capacity;
    lzo1x_1_compress(input.data(), input.size(), m_output.get(), &written, m_workMemory.get());
    return { m_output.get(), written };
}

} // namespace dotwren
