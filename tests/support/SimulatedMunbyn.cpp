/*
 * Parses what a label printer receives as text command lines and raw BITMAP rasters, keeping one
 * label for each PRINT and a list of the problems met. receive switches between gathering a text
 * line and copying raster bytes until the header's width times height have arrived, so a raster
 * may span many writes. Settings commands are remembered and copied into each label. One mutex
 * guards the state; the parsing helpers assume it is held.
 */
#include "tests/support/SimulatedMunbyn.h"

#include <algorithm>
#include <charconv>
#include <fcntl.h>
#include <optional>
#include <set>
#include <unistd.h>

namespace dotwren::test {

namespace {

// A raster larger than this is taken as a broken header rather than allocated.
constexpr std::size_t largestRaster = 16 * 1024 * 1024;

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    // A trailing separator yields a trailing empty part ("a,b," gives "a", "b", ""), and text
    // without a separator yields one part.
    for (std::size_t comma; (comma = text.find(separator, start)) != std::string::npos; start = comma + 1)
        parts.push_back(text.substr(start, comma - start));
    parts.push_back(text.substr(start));
    return parts;
}

std::optional<int> integer(const std::string& text)
{
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be the number: "" and "12 " are rejected, and so is a value that
    // overflows an int.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::nullopt;
    return value;
}

const std::set<std::string>& settingCommands()
{
    static const std::set<std::string> commands { "SIZE", "GAP", "DIRECTION", "SPEED", "DENSITY", "REFERENCE" };
    return commands;
}

} // namespace

void SimulatedMunbyn::copyInto(const std::string& path)
{
    std::lock_guard guard(m_lock);
    // Never closed: the printer lasts as long as the process.
    m_copy = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

void SimulatedMunbyn::receive(const std::vector<std::uint8_t>& bytes)
{
    std::lock_guard guard(m_lock);
    m_received += bytes.size();
    // A short copy is only noted as a problem; parsing goes on.
    if (m_copy >= 0 && ::write(m_copy, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        m_problems.push_back("cannot copy what arrived");
    for (auto next = bytes.begin(); next != bytes.end();) {
        if (!m_inRaster) {
            // Text is taken byte by byte because a BITMAP header can switch to raster in the
            // middle of a write.
            takeText(*next++);
            continue;
        }
        const auto take
            = static_cast<std::ptrdiff_t>(std::min(m_rasterLeft, static_cast<std::size_t>(bytes.end() - next)));
        m_raster.insert(m_raster.end(), next, next + take);
        next += take;
        m_rasterLeft -= static_cast<std::size_t>(take);
        if (m_rasterLeft == 0)
            finishBitmap();
    }
}

void SimulatedMunbyn::dropUnfinishedJob()
{
    std::lock_guard guard(m_lock);
    m_line.clear();
    m_inRaster = false;
    m_rasterLeft = 0;
    m_raster.clear();
}

void SimulatedMunbyn::takeText(std::uint8_t byte)
{
    if (byte == '\n') {
        // A CR before the LF is dropped, and empty lines are ignored.
        if (!m_line.empty() && m_line.back() == '\r')
            m_line.pop_back();
        const std::string line = std::move(m_line);
        m_line.clear();
        if (!line.empty())
            runCommand(line);
        return;
    }
    m_line += static_cast<char>(byte);
    // The raster follows the fifth comma of BITMAP directly, without a line end.
    if (m_line.starts_with("BITMAP ") && std::count(m_line.begin(), m_line.end(), ',') == 5)
        startBitmap();
}

void SimulatedMunbyn::startBitmap()
{
    // substr(7) drops "BITMAP ". Five commas give six fields, the last one empty: "BITMAP
    // 10,20,48,240,1," gives x 10, y 20, 48 bytes per row and 240 rows, so 11520 raster bytes
    // follow.
    const auto fields = split(m_line.substr(7), ',');
    m_line.clear();
    const auto x = integer(fields[0]), y = integer(fields[1]), width = integer(fields[2]), height = integer(fields[3]);
    if (!x || !y || !width || !height || *width < 0 || *height < 0
        || std::size_t(*width) * std::size_t(*height) > largestRaster) {
        m_problems.push_back("unreadable BITMAP header");
        // The line is already cleared and the printer stays in text mode, so raster bytes after a
        // bad header are read as text.
        return;
    }
    m_x = *x;
    m_y = *y;
    m_bytesPerRow = *width;
    m_rows = *height;
    m_raster.clear();
    m_rasterLeft = std::size_t(*width) * std::size_t(*height);
    m_inRaster = true;
    // A zero-sized raster finishes at once, with nothing more to read.
    if (m_rasterLeft == 0)
        finishBitmap();
}

void SimulatedMunbyn::finishBitmap()
{
    m_inRaster = false;
    // Each byte holds 8 dots, most significant bit first, so dot 9 is byte 1 under mask 0x40. A
    // set bit becomes 0xFF and a clear bit becomes 0x00.
    MonoBitmap image { m_bytesPerRow * 8, m_rows, std::vector<std::uint8_t>(std::size_t(m_bytesPerRow) * 8 * m_rows) };
    for (std::size_t dot = 0; dot < image.pixels.size(); ++dot) {
        const bool white = m_raster[dot / 8] & (0x80 >> (dot % 8));
        image.pixels[dot] = white ? 0xFF : 0x00;
    }
    m_image = std::move(image);
    m_hasImage = true;
}

void SimulatedMunbyn::runCommand(const std::string& line)
{
    const std::size_t space = line.find(' ');
    const std::string word = line.substr(0, space);
    const std::string arguments = space == std::string::npos ? "" : line.substr(space + 1);
    // CLS only clears the flag; the old image stays in memory, but PRINT now needs a new BITMAP.
    if (word == "CLS")
        m_hasImage = false;
    else if (word == "PRINT")
        print(arguments);
    else if (settingCommands().contains(word))
        m_settings[word] = arguments;
    else
        m_problems.push_back("unknown command: " + line);
}

void SimulatedMunbyn::print(const std::string& arguments)
{
    const auto fields = split(arguments, ',');
    const auto sets = integer(fields[0]);
    // A single field means one copy.
    const auto copies = fields.size() == 2 ? integer(fields[1]) : std::optional<int>(1);
    if (!sets || !copies) {
        m_problems.push_back("unreadable PRINT " + arguments);
        return;
    }
    if (!m_hasImage) {
        m_problems.push_back("PRINT without a bitmap");
        return;
    }
    // The label copies the image, the position and the settings as they stand at this PRINT.
    m_labels.push_back(Label { m_image, m_x, m_y, *sets, *copies, m_settings });
}

std::vector<SimulatedMunbyn::Label> SimulatedMunbyn::labels() const
{
    std::lock_guard guard(m_lock);
    return m_labels;
}

std::vector<std::string> SimulatedMunbyn::problems() const
{
    std::lock_guard guard(m_lock);
    return m_problems;
}

std::size_t SimulatedMunbyn::bytesReceived() const
{
    std::lock_guard guard(m_lock);
    return m_received;
}

} // namespace dotwren::test
