/*
 * Parses what a Phomemo printer sends back, one chunk at a time. receive slides a three-byte
 * window over the input to spot acknowledgements, and it gathers printable bytes into a line. At
 * each line feed, endLine turns that line into a status entry. coverOpen and segmented answer only
 * from the collected status.
 */
#include "core/phomemo/PhomemoReplies.h"

#include <algorithm>

namespace dotwren {

namespace {

constexpr std::size_t tailLength = 3;
constexpr std::size_t lineLimit = 256;

std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

const std::string* valueOf(const std::map<std::string, std::string>& status, const std::string& key)
{
    const auto found = status.find(key);
    return found == status.end() ? nullptr : &found->second;
}

} // namespace

const std::array<std::string_view, 20> PhomemoReplies::segmentedSerials {
    "Q232",
    "Q233",
    "Q234",
    "Q235",
    "Q236",
    "Q237",
    "Q238",
    "Q239",
    "Q240",
    "Q241",
    "Q242",
    "Q332",
    "Q353",
    "Q321",
    "Q322",
    "Q354",
    "Q318",
    "Q101",
    "Q184",
    "Q185",
};

std::vector<PhomemoReplies::Reply> PhomemoReplies::receive(std::span<const std::uint8_t> bytes)
{
    std::vector<Reply> replies;
    for (std::uint8_t byte : bytes) {
        tail.push_back(byte);
        if (tail.size() > tailLength)
            tail.erase(tail.begin());
        // An acknowledgement is 7E xx 7E. A middle byte other than 01 or 00 yields no reply.
        if (tail.size() == tailLength && tail[0] == 0x7E && tail[2] == 0x7E) {
            if (tail[1] == 0x01)
                replies.push_back(Reply::accepted);
            else if (tail[1] == 0x00)
                replies.push_back(Reply::rejected);
        }
        if (byte == '\n')
            endLine();
        else if (byte >= 0x20 && byte <= 0x7D && line.size() < lineLimit)
            line.push_back(byte);
    }
    if (!replies.empty())
        framed = true;
    return replies;
}

// Only bytes 0x20 to 0x7D are collected, so the line is plain ASCII and needs no decoding.
void PhomemoReplies::endLine()
{
    const std::string text(line.begin(), line.end());
    line.clear();
    const auto colon = text.find(':');
    // A colon at index 4 or later guarantees a key of at least one character. For example,
    // "SSSGETCAP: OPEN" stores "OPEN" under "GETCAP".
    if (!text.starts_with("SSS") || colon == std::string::npos || colon < 4)
        return;
    status[text.substr(3, colon - 3)] = std::string(trimmed(std::string_view(text).substr(colon + 1)));
}

bool PhomemoReplies::coverOpen() const
{
    const std::string* cap = valueOf(status, "GETCAP");
    return cap && *cap == "OPEN";
}

bool PhomemoReplies::segmented(PrinterProfile profile) const
{
    // The phomemo520 profile is always segmented. Otherwise a reported bitmap mode of "4" or a
    // listed serial prefix decides, and with nothing reported the answer is false.
    if (profile == PrinterProfile::phomemo520)
        return true;
    const std::string* mode = valueOf(status, "GETBMAPMODE");
    if (mode && *mode == "4")
        return true;
    const std::string* serial = valueOf(status, "GETSN");
    return serial && std::any_of(segmentedSerials.begin(), segmentedSerials.end(), [serial](std::string_view prefix) {
        return serial->starts_with(prefix);
    });
}

} // namespace dotwren
