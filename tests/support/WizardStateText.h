#pragma once

#include "app/wizard/AddState.h"
#include "app/wizard/ConnectState.h"
#include "app/wizard/TestState.h"

#include <ostream>

namespace dotwren {

// How GoogleTest shows the assistant's states in a failed expectation.
void PrintTo(const ConnectState& state, std::ostream* out);
void PrintTo(const AddState& state, std::ostream* out);
void PrintTo(const TestState& state, std::ostream* out);

} // namespace dotwren
