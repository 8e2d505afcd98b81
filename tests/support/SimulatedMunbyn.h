#pragma once

#include "core/render/MonoBitmap.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace dotwren::test {

// A MUNBYN-like label printer at the byte level: it reads the TSPL stream it is sent, in slices of
// any size, and rebuilds each printed label's bitmap. It knows nothing of the link the bytes came over.
class SimulatedMunbyn {
public:
    struct Label {
        // BITMAP rows of bytesPerRow x 8 dots; 0x00 black, 0xFF white, as rendered.
        MonoBitmap bitmap;
        int x = 0;
        int y = 0;
        int sets = 0;
        int copies = 0;
        // The latest arguments of each setting command (SIZE, GAP, SPEED, ...) when PRINT came.
        std::map<std::string, std::string> settings;
    };

    void receive(const std::vector<std::uint8_t>& bytes);
    // Also appends every slice to the file as it arrives, so that a process killed in the middle of a
    // label leaves behind what the printer had received.
    void copyInto(const std::string& path);
    // Forgets the command or raster it was in the middle of, as a printer whose link dropped does.
    void dropUnfinishedJob();

    std::vector<Label> labels() const;
    // What the printer could not read; empty for a well-formed stream.
    std::vector<std::string> problems() const;
    std::size_t bytesReceived() const;

private:
    void takeText(std::uint8_t byte);
    void startBitmap();
    void finishBitmap();
    void runCommand(const std::string& line);
    void print(const std::string& arguments);

    mutable std::mutex m_lock;
    std::size_t m_received = 0;
    int m_copy = -1;
    std::string m_line;
    bool m_inRaster = false;
    std::size_t m_rasterLeft = 0;
    int m_bytesPerRow = 0;
    int m_rows = 0;
    int m_x = 0;
    int m_y = 0;
    std::vector<std::uint8_t> m_raster;
    bool m_hasImage = false;
    MonoBitmap m_image;
    std::map<std::string, std::string> m_settings;
    std::vector<Label> m_labels;
    std::vector<std::string> m_problems;
};

} // namespace dotwren::test
