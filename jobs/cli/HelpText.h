#pragma once

#include <string>

namespace dotwren {

// "dotwren 1.3.4 · …": the usage text of the command line, without a final line break.
std::string helpText();

} // namespace dotwren
