/*
 * Parses a printer byte stream one byte at a time as a state machine. In the text state, bytes
 * build lines. A BITMAP line whose parameters are complete switches to raster states, which
 * collect length-prefixed or fixed-size pieces and LZO-decompress them into the current label. A
 * PRINT line closes a label only after a raster has finished; it then moves the collected header
 * lines and raster into the label list, and otherwise it records a problem. All partial state
 * lives in members, so a job may arrive split across any number of take calls.
 */
#include "tests/support/PhomemoJobReader.h"

#include <lzo/lzo1x.h>

#include <optional>
#include <sstream>

namespace dotwren::test {

namespace {

// Decompression limit for each mode 4 slice, matching the 4096-byte slices that phomemoTestJob
// writes.
constexpr std::size_t sliceSize = 4096;

// getline yields nothing for the empty field after a trailing comma, so "0,0,90,240,4," gives five
// fields, not six.
std::vector<std::string> fieldsOf(const std::string& text)
{
    std::vector<std::string> fields;
    std::stringstream stream(text);
    for (std::string field; std::getline(stream, field, ',');)
        fields.push_back(field);
    return fields;
}

// The output buffer is sized to limit, so data that would expand past it fails instead of growing
// it. length goes in as the buffer size and comes back as the number of bytes written. The static
// runs lzo_init once per process.
std::optional<std::vector<std::uint8_t>> decompressed(const std::vector<std::uint8_t>& compressed, std::size_t limit)
{
    static const bool ready = lzo_init() == LZO_E_OK;
    std::vector<std::uint8_t> out(limit);
    lzo_uint length = limit;
    if (!ready || lzo1x_decompress_safe(compressed.data(), compressed.size(), out.data(), &length, nullptr) != LZO_E_OK)
        return std::nullopt;
    out.resize(length);
    return out;
}

} // namespace

std::vector<std::string> PhomemoJobReader::take(std::span<const std::uint8_t> bytes)
{
    std::vector<std::string> lines;
    for (std::uint8_t byte : bytes) {
        // The state is chosen per byte, so a BITMAP line and its binary data may arrive in the
        // same call.
        if (m_state == State::text)
            takeText(byte, lines);
        else
            takeRaster(byte);
    }
    return lines;
}

void PhomemoJobReader::takeText(std::uint8_t byte, std::vector<std::string>& lines)
{
    if (byte == '\n') {
        endLine(lines);
        return;
    }
    // The comma is appended before the check, so the fields parsed next include the one it just
    // ended.
    m_line += static_cast<char>(byte);
    // Binary raster data follows the last comma with no newline, so the BITMAP header must be
    // recognised here, at each comma, rather than at the end of a line.
    if (byte == ',' && m_line.starts_with("BITMAP "))
        startRasterIfComplete();
}

void PhomemoJobReader::endLine(std::vector<std::string>& lines)
{
    std::string line = std::move(m_line);
    // A moved-from string is valid but unspecified, so clear makes m_line empty for the next line.
    m_line.clear();
    if (line.ends_with('\r'))
        line.pop_back();
    // Both branches reset the label, header and raster flag, so a stray PRINT does not carry
    // header lines into the next label.
    if (line.starts_with("PRINT ")) {
        if (!m_rasterDone) {
            m_problems.push_back("PRINT without a raster");
        } else {
            const auto comma = line.find(',');
            // Copies is the number after the first comma: "PRINT 1,3" gives 3. stoi throws if no
            // number follows.
            m_label.copies = comma == std::string::npos ? 0 : std::stoi(line.substr(comma + 1));
            m_label.header = std::move(m_header);
            m_labels.push_back(std::move(m_label));
        }
        m_label = {};
        m_header.clear();
        m_rasterDone = false;
    } else if (!line.empty()) {
        // Empty lines, such as the blank line a job starts with, are returned to the caller but
        // not kept in the header.
        m_header.push_back(line);
    }
    lines.push_back(std::move(line));
}

// "BITMAP x,y,bpr,h,4," is followed by slices; "BITMAP x,y,bpr,h,3,n," by one block of n bytes.
void PhomemoJobReader::startRasterIfComplete()
{
    // substr(7) drops "BITMAP ", so "BITMAP 0,0,90,240,4," gives the fields 0, 0, 90, 240 and 4.
    const std::vector<std::string> fields = fieldsOf(m_line.substr(7));
    // Called at every comma, this waits until the header is complete: five fields for mode 4, six
    // for mode 3. In mode 3 the fifth comma only announces that the block size is still to come.
    if (fields.size() < 5 || (fields.size() == 5 && fields[4] == "3"))
        return;
    // Starting a fresh label here drops any earlier label that never reached PRINT.
    m_label = {};
    m_label.xOffset = std::stoi(fields[0]);
    m_label.bytesPerRow = std::stoi(fields[2]);
    m_label.height = std::stoi(fields[3]);
    m_label.mode = std::stoi(fields[4]);
    // The BITMAP line goes into the header now, because no newline will ever end it.
    m_header.push_back(std::move(m_line));
    m_line.clear();
    m_piece.clear();
    if (m_label.mode == 4) {
        m_state = State::segmentLength;
        // Mode 4 data begins with a four-byte little-endian slice length.
        m_pieceSize = 4;
    } else if (m_label.mode == 3) {
        m_state = State::block;
        // Mode 3 reads exactly the stated number of bytes as one compressed block.
        m_pieceSize = std::stoul(fields[5]);
    } else {
        // An unknown mode leaves the state as text, so the bytes that follow are read as text.
        m_problems.push_back("unknown BITMAP mode " + fields[4]);
    }
}

void PhomemoJobReader::takeRaster(std::uint8_t byte)
{
    m_piece.push_back(byte);
    if (m_piece.size() == m_pieceSize)
        takeRasterPiece();
}

void PhomemoJobReader::takeRasterPiece()
{
    // A mode 3 block decompresses to the whole raster, so the raster size is its limit.
    const std::size_t rasterSize = static_cast<std::size_t>(m_label.bytesPerRow) * m_label.height;
    std::vector<std::uint8_t> piece = std::move(m_piece);
    m_piece.clear();
    if (m_state == State::segmentLength) {
        // Little-endian: the bytes 10 02 00 00 give 0x0210, which is 528.
        m_pieceSize = piece[0] | piece[1] << 8 | piece[2] << 16 | static_cast<std::size_t>(piece[3]) << 24;
        m_state = State::segmentData;
        // A zero length ends the slices; takeRaster could never complete a zero-byte piece, since
        // it checks the size only after adding a byte.
        if (m_pieceSize == 0)
            finishRaster();
        return;
    }
    const auto slice = decompressed(piece, m_state == State::block ? rasterSize : sliceSize);
    // A slice that fails adds nothing, so finishRaster later also reports the size mismatch.
    if (!slice)
        m_problems.push_back("raster does not decompress");
    else
        m_label.raster.insert(m_label.raster.end(), slice->begin(), slice->end());
    if (m_state == State::block) {
        finishRaster();
    } else {
        // After each slice the next four bytes are read as the following length.
        m_state = State::segmentLength;
        m_pieceSize = 4;
    }
}

void PhomemoJobReader::finishRaster()
{
    // A raster of the wrong size is reported but still counts as done, so a following PRINT keeps
    // the label.
    const std::size_t rasterSize = static_cast<std::size_t>(m_label.bytesPerRow) * m_label.height;
    if (m_label.raster.size() != rasterSize)
        m_problems.push_back(
            "raster holds " + std::to_string(m_label.raster.size()) + " bytes, not " + std::to_string(rasterSize));
    m_rasterDone = true;
    m_state = State::text;
}

} // namespace dotwren::test
