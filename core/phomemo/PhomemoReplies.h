#pragma once

#include "core/settings/PrinterProfile.h"

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace dotwren {

// What a Phomemo printer sends back: three-byte acknowledgements of framed packets, and text lines
// "SSSKEY:value" reporting its status. Fed every chunk a link receives, however the bytes are cut.
struct PhomemoReplies {
    enum class Reply { accepted, rejected };

    // The last (at most) three bytes received, so that an acknowledgement split across chunks is found.
    std::vector<std::uint8_t> tail;
    // The printable bytes since the last line feed, at most 256.
    std::vector<std::uint8_t> line;
    // Every status value the printer reported, by key; a later report replaces an earlier one.
    std::map<std::string, std::string> status;
    // Set once any acknowledgement arrived: the printer speaks in frames.
    bool framed = false;

    // Takes the bytes just received; returns the acknowledgements among them in order of arrival.
    std::vector<Reply> receive(std::span<const std::uint8_t> bytes);

    bool coverOpen() const;
    // Whether jobs must use the segmented raster mode.
    bool segmented(PrinterProfile profile) const;

    // Serial-number prefixes of printers that need segmented jobs.
    static const std::array<std::string_view, 20> segmentedSerials;

private:
    void endLine();
};

} // namespace dotwren
