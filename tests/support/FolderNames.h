#pragma once

#include <string>
#include <vector>

namespace dotwren::test {

// The names of the entries in a folder, sorted.
std::vector<std::string> folderNames(const std::string& folder);

} // namespace dotwren::test
