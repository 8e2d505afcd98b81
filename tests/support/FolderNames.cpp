/*
 * Lists the file names of a folder's direct entries, sorted byte-wise so the result does not
 * depend on the order the directory returns.
 */
#include "tests/support/FolderNames.h"

#include <algorithm>
#include <filesystem>

namespace dotwren::test {

std::vector<std::string> folderNames(const std::string& folder)
{
    std::vector<std::string> names;
    // directory_iterator throws filesystem_error when the folder cannot be opened.
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace dotwren::test
