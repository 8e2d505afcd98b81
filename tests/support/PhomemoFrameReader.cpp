/*
 * Decodes framed link bytes one at a time. take runs a four-state machine that spots a 7E 01
 * start, collects the body while undoing 7D escapes, and on the closing 7E calls finish, which
 * checks length and checksum. framesOf runs a fresh reader over a whole buffer and keeps only the
 * frames, dropping the loose bytes.
 */
#include "tests/support/PhomemoFrameReader.h"

namespace dotwren::test {

PhomemoFrameReader::Step PhomemoFrameReader::take(std::uint8_t byte)
{
    switch (m_state) {
    case State::outside:
        if (byte == 0x7E) {
            m_state = State::afterStart;
            return {};
        }
        // A byte outside a frame is handed back loose.
        return { std::nullopt, byte };
    case State::afterStart:
        if (byte == 0x01) {
            m_state = State::body;
            // A new frame starts with an empty body and no escape error.
            m_body.clear();
            m_badEscape = false;
            return {};
        }
        // A lone 7E is no frame: stay ready for one starting with this byte.
        m_state = byte == 0x7E ? State::afterStart : State::outside;
        return {};
    case State::body:
        if (byte == 0x7E) {
            m_state = State::outside;
            // A 7E inside a body always ends the frame, however short; finish judges whether it is
            // valid.
            return { finish(), std::nullopt };
        }
        if (byte == 0x7D)
            m_state = State::afterEscape;
        else
            m_body.push_back(byte);
        return {};
    case State::afterEscape:
        // 7D 01 stands for 7D and 7D 02 for 7E; any other byte after 7D makes the frame invalid,
        // and a 7E is stored in its place.
        m_badEscape = m_badEscape || (byte != 0x01 && byte != 0x02);
        m_body.push_back(byte == 0x01 ? 0x7D : 0x7E);
        m_state = State::body;
        return {};
    }
    return {};
}

PhomemoFrameReader::Frame PhomemoFrameReader::finish()
{
    Frame frame;
    // Fewer than three bytes leave no room for the length and checksum, so the frame is empty and
    // invalid.
    if (m_body.size() < 3)
        return frame;
    // The length is little-endian: 03 00 means 3.
    const std::size_t length = m_body[0] | (m_body[1] << 8);
    // The checksum starts at 7E and XORs every body byte but the last, length bytes included; body
    // 01 00 AA gives 7E^01^00^AA = D5, so 01 00 AA D5 is valid.
    std::uint8_t checksum = 0x7E;
    for (std::size_t i = 0; i + 1 < m_body.size(); ++i)
        checksum ^= m_body[i];
    // The payload lies between the two length bytes and the checksum.
    frame.payload.assign(m_body.begin() + 2, m_body.end() - 1);
    frame.valid = !m_badEscape && length == frame.payload.size() && checksum == m_body.back();
    return frame;
}

std::vector<PhomemoFrameReader::Frame> PhomemoFrameReader::framesOf(const std::vector<std::uint8_t>& bytes)
{
    PhomemoFrameReader reader;
    std::vector<Frame> frames;
    for (std::uint8_t byte : bytes)
        if (auto step = reader.take(byte); step.frame)
            frames.push_back(std::move(*step.frame));
    return frames;
}

} // namespace dotwren::test
