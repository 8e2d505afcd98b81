#include "core/base/CaughtError.h"

namespace dotwren {

UserError caughtUserError(const UserError& fallback)
{
    try {
        throw;
    } catch (const UserError& error) {
        return error;
    } catch (...) {
        return fallback;
    }
}

} // namespace dotwren
