/*
 * Builds the byte strings sent to a Phomemo printer. phomemoFrame wraps a payload in the link
 * frame and escapes every byte between the two marks. The three accessors each build their fixed
 * request once, on the first call, and return that same vector afterwards.
 */
#include "core/phomemo/PhomemoFraming.h"

#include <stdexcept>
#include <string_view>

namespace dotwren {

namespace {

constexpr std::uint8_t frameMark = 0x7E;
constexpr std::uint8_t frameType = 0x01;
constexpr std::uint8_t escapeMark = 0x7D;
constexpr std::size_t largestPayload = 0xFFFF;

void appendEscaped(std::vector<std::uint8_t>& frame, std::uint8_t byte)
{
    // Both marks are escaped, so a 0x7E inside a frame never reads as its end: 0x7D becomes 7D 01
    // and 0x7E becomes 7D 02.
    if (byte == escapeMark || byte == frameMark) {
        frame.push_back(escapeMark);
        frame.push_back(byte == escapeMark ? 0x01 : 0x02);
    } else {
        frame.push_back(byte);
    }
}

std::vector<std::uint8_t> ascii(std::string_view text) { return { text.begin(), text.end() }; }

} // namespace

std::vector<std::uint8_t> phomemoFrame(std::span<const std::uint8_t> payload)
{
    if (payload.size() > largestPayload)
        throw std::length_error(
            "a Phomemo frame holds at most 65535 payload bytes, not " + std::to_string(payload.size()));
    // The length goes low byte first, so a 300-byte payload gives 2C 01. The earlier check keeps
    // the high byte from losing bits.
    const auto low = static_cast<std::uint8_t>(payload.size() & 0xFF);
    const auto high = static_cast<std::uint8_t>(payload.size() >> 8);
    std::vector<std::uint8_t> frame { frameMark, frameType };
    frame.reserve(payload.size() + payload.size() / 8 + 8);
    // The checksum XORs the 0x7E start mark, both length bytes and every payload byte, but not the
    // type byte. It is then escaped like any other byte.
    std::uint8_t checksum = frameMark ^ low ^ high;
    appendEscaped(frame, low);
    appendEscaped(frame, high);
    for (std::uint8_t byte : payload) {
        checksum ^= byte;
        appendEscaped(frame, byte);
    }
    appendEscaped(frame, checksum);
    frame.push_back(frameMark);
    return frame;
}

const std::vector<std::uint8_t>& phomemoHello()
{
    static const std::vector<std::uint8_t> bytes = phomemoFrame(ascii("SSSGETSN\r\n"));
    return bytes;
}

const std::vector<std::uint8_t>& phomemoRetry()
{
    static const std::vector<std::uint8_t> bytes = ascii("\r\nSSSGETSN\r\n");
    return bytes;
}

const std::vector<std::uint8_t>& phomemoQuery()
{
    static const std::vector<std::uint8_t> bytes = ascii("SSSGETBMAPMODE\r\nSSSGETVERSION\r\nSSSGETCAP\r\nBTVER\r\n");
    return bytes;
}

} // namespace dotwren
