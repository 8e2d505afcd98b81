#pragma once

#include <array>
#include <cstddef>

namespace dotwren {

// Whether a table looked up by an enum's value holds each row at that value's place: checked where the
// table is written, with static_assert, so that a reordered enum or table fails to build.
template <typename Row, std::size_t count> constexpr bool inValueOrder(const std::array<Row, count>& rows)
{
    for (std::size_t index = 0; index < count; ++index)
        if (static_cast<std::size_t>(rows[index].value) != index)
            return false;
    return true;
}

} // namespace dotwren
