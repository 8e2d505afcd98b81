#include "core/render/EmbeddedImages.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>

namespace dotwren {

namespace {

// A dictionary is searched this far back from its /Subtype for its opening "<<", and this far on
// for its end.
constexpr size_t maxDictionaryReach = 64 * 1024;

bool isDelimiter(char c)
{
    return std::isspace(static_cast<unsigned char>(c))
        || std::string_view("()<>[]{}/%").find(c) != std::string_view::npos;
}

// Whether the name is written at `at` as a whole name, not as the start of a longer one.
bool nameAt(std::string_view text, size_t at, std::string_view name)
{
    return text.substr(at, name.size()) == name
        && (at + name.size() == text.size() || isDelimiter(text[at + name.size()]));
}

size_t skipSpace(std::string_view text, size_t at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

// A direct whole number at `at`, not the object number of a reference ("12 0 R").
std::optional<std::int64_t> numberAt(std::string_view text, size_t at)
{
    at = skipSpace(text, at);
    std::int64_t value = 0;
    size_t end = at;
    for (; end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) && end - at < 12; ++end)
        value = value * 10 + (text[end] - '0');
    if (end == at)
        return std::nullopt;
    const size_t next = skipSpace(text, end);
    if (next < text.size() && std::isdigit(static_cast<unsigned char>(text[next])))
        return std::nullopt;
    return value;
}

// The "<<" that opens the dictionary holding `at`, skipping nested dictionaries on the way back.
std::optional<size_t> dictionaryStart(std::string_view text, size_t at)
{
    const size_t limit = at > maxDictionaryReach ? at - maxDictionaryReach : 0;
    int depth = 0;
    for (size_t index = at; index > limit + 1; --index) {
        const std::string_view pair = text.substr(index - 2, 2);
        if (pair == ">>") {
            ++depth;
            --index;
        } else if (pair == "<<") {
            if (depth == 0)
                return index - 2;
            --depth;
            --index;
        }
    }
    return std::nullopt;
}

// The image's pixel count from its dictionary's own /Width and /Height.
std::int64_t pixelsOfDictionary(std::string_view text, size_t start)
{
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
    const size_t end = std::min(text.size(), start + maxDictionaryReach);
    int depth = 0;
    for (size_t at = start; at + 1 < end; ++at) {
        const std::string_view pair = text.substr(at, 2);
        if (pair == "<<" || pair == ">>") {
            depth += pair == "<<" ? 1 : -1;
            ++at;
            if (depth == 0)
                break;
        } else if (depth == 1 && nameAt(text, at, "/Width")) {
            width = numberAt(text, at + 6);
        } else if (depth == 1 && nameAt(text, at, "/Height")) {
            height = numberAt(text, at + 7);
        }
    }
    return width && height ? *width * *height : 0;
}

} // namespace

std::int64_t largestEmbeddedImage(std::span<const std::uint8_t> bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::int64_t largest = 0;
    for (size_t at = text.find("/Subtype"); at != std::string_view::npos; at = text.find("/Subtype", at + 1)) {
        if (!nameAt(text, at, "/Subtype") || !nameAt(text, skipSpace(text, at + 8), "/Image"))
            continue;
        if (const std::optional<size_t> start = dictionaryStart(text, at))
            largest = std::max(largest, pixelsOfDictionary(text, *start));
    }
    return largest;
}

} // namespace dotwren
