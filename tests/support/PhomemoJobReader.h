#pragma once

#include "tests/support/PrintedLabel.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dotwren::test {

// Reads the byte stream a Phomemo printer receives: text lines (probes and job commands) and the
// BITMAP raster of each label, mode 3 (one LZO1X block) or mode 4 (length-prefixed 4096-byte slices),
// which it decompresses as the printer would.
class PhomemoJobReader {
public:
    // Takes the next bytes; returns the text lines they completed, without CR LF.
    std::vector<std::string> take(std::span<const std::uint8_t> bytes);

    const std::vector<PrintedLabel>& labels() const { return m_labels; }
    // What did not read as a well-formed job; empty when all was well.
    const std::vector<std::string>& problems() const { return m_problems; }

private:
    enum class State { text, segmentLength, segmentData, block };

    void takeText(std::uint8_t byte, std::vector<std::string>& lines);
    void endLine(std::vector<std::string>& lines);
    void startRasterIfComplete();
    void takeRaster(std::uint8_t byte);
    void takeRasterPiece();
    void finishRaster();

    State m_state = State::text;
    std::string m_line;
    std::vector<std::string> m_header;
    PrintedLabel m_label;
    bool m_rasterDone = false;
    std::vector<std::uint8_t> m_piece;
    std::size_t m_pieceSize = 0;
    std::vector<PrintedLabel> m_labels;
    std::vector<std::string> m_problems;
};

} // namespace dotwren::test
