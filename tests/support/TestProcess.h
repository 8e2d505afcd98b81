#pragma once

#include "tests/support/TempHome.h"

#include <memory>

namespace dotwren::test {

// Readies a test process as a program's main does (broken pipes ignored): GoogleTest's flags, the offscreen display,
// and a fresh HOME and XDG folders for as long as the returned folder lives. Also brings the sanitizers' settings into
// the program.
std::unique_ptr<TempHome> prepareTestProcess(int& argc, char** argv);

} // namespace dotwren::test
