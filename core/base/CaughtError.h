#pragma once

#include "core/base/UserError.h"

namespace dotwren {

// Inside a catch block: the error being handled when it is a UserError, else the fallback.
UserError caughtUserError(const UserError& fallback);

} // namespace dotwren
