#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace dotwren::test {

// The printer's side of link framing: finds frames in a byte stream and unescapes them.
// Bytes outside frames are handed back as loose bytes, so a reader also serves unframed links.
class PhomemoFrameReader {
public:
    struct Frame {
        std::vector<std::uint8_t> payload;
        // The length and checksum agree with the payload.
        bool valid = false;
    };

    // What one byte gave: the frame it completed, itself when it lies outside any frame, or nothing yet.
    struct Step {
        std::optional<Frame> frame;
        std::optional<std::uint8_t> loose;
    };

    Step take(std::uint8_t byte);

    // Every frame of a whole buffer.
    static std::vector<Frame> framesOf(const std::vector<std::uint8_t>& bytes);

private:
    enum class State { outside, afterStart, body, afterEscape };

    Frame finish();

    State m_state = State::outside;
    std::vector<std::uint8_t> m_body;
    bool m_badEscape = false;
};

} // namespace dotwren::test
