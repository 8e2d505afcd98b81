#pragma once

#include <QString>

namespace dotwren::test {

// The id of the process that owns the name on the session bus; 0 when none does.
uint busNameOwner(const QString& name);

} // namespace dotwren::test
