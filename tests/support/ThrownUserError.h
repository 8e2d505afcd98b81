#pragma once

#include "core/base/UserError.h"

#include <optional>
#include <ostream>

namespace dotwren::test {

// The UserError that the work throws, or none when it returns.
template <typename Work> std::optional<UserError> thrownUserError(Work&& work)
{
    try {
        work();
    } catch (const UserError& error) {
        return error;
    }
    return std::nullopt;
}

// The same catalogue entry: several share a title.
inline bool sameEntry(const std::optional<UserError>& thrown, const UserError& expected)
{
    return thrown && thrown->title == expected.title && thrown->message == expected.message;
}

// The same catalogue entry with the same details.
inline bool sameError(const std::optional<UserError>& thrown, const UserError& expected)
{
    return sameEntry(thrown, expected) && thrown->details == expected.details;
}

} // namespace dotwren::test
