#include "core/base/NumberText.h"

#include <charconv>

namespace dotwren {

namespace {

// from_chars takes a "-" but no "+", and a second sign must not slip through behind a first one.
std::string_view withoutPlus(std::string_view text)
{
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+')
        text.remove_prefix(1);
    return text;
}

template <typename Number> std::optional<Number> readWhole(std::string_view text)
{
    text = withoutPlus(text);
    Number value {};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace

std::optional<long long> readInteger(std::string_view text) { return readWhole<long long>(text); }

std::optional<double> readDecimal(std::string_view text) { return readWhole<double>(text); }

} // namespace dotwren
