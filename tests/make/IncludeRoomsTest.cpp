/*
 * Checks a layering rule on the sources: each listed folder is a room with a rank, and a file may
 * include only headers whose room ranks at or below its own. roomOf finds the room of a path by
 * its longest matching folder prefix, and mayInclude compares the ranks of the two rooms. One test
 * pins that rule on fixed pairs. The other walks the real tree under DOTWREN_SOURCE_DIR, reads
 * each quoted include that contains a slash, and collects every include that climbs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace dotwren {
namespace {

namespace fs = std::filesystem;

// The folders of the sources, lowest first: a file may include its own folder or one below it.
constexpr std::array<std::string_view, 11> rooms { "core/", "links/", "jobs/", "platform/", "app/models/", "app/kit/",
    "app/wizard/", "app/actions/", "app/tray/", "app/window/", "app/start/" };

// The room a path lies in, by its longest matching folder.
std::optional<size_t> roomOf(std::string_view path)
{
    // Stays empty until a prefix matches, so a path under none of the folders, such as one under
    // tests/, gives nullopt.
    std::optional<size_t> found;
    for (size_t index = 0; index < rooms.size(); ++index) {
        // A longer prefix replaces a shorter one so a nested folder would win over its parent.
        // Ties and shorter matches keep the earlier index. With the present folders a path matches
        // at most one prefix: 'app/window/batch/LabelTile.h' matches only 'app/window/', at index
        // 9.
        if (path.starts_with(rooms[index]) && (!found || rooms[index].size() > rooms[*found].size()))
            found = index;
    }
    return found;
}

// Whether a file may include a header; a header in no room (a test's, say) is never allowed.
bool mayInclude(std::string_view file, std::string_view header)
{
    const std::optional<size_t> from = roomOf(file);
    const std::optional<size_t> to = roomOf(header);
    // Index order is rank. For example, app/window (9) including app/models (4) passes, while
    // app/models including app/window fails. Equal ranks pass, so a room may include itself, and a
    // path with no room on either side fails.
    return from && to && *to <= *from;
}

TEST(IncludeRoomsTest, AnIncludeNamesItsOwnRoomOrOneBelow)
{
    struct Case {
        const char* file;
        const char* header;
        bool allowed;
    };
    // The rows cover a file's own room, a lower room, a higher room, and a header in no room at
    // all.
    for (const Case& c : std::initializer_list<Case> {
             { "core/render/Renderer.cpp", "core/base/Log.h", true },
             { "app/window/batch/LabelTile.h", "app/models/TilePaper.h", true },
             { "app/window/PrintPane.cpp", "app/window/batch/LabelGrid.h", true },
             { "app/start/AppWiring.cpp", "app/window/MainWindow.h", true },
             { "platform/bluez/BluezPlatform.cpp", "jobs/status/StatusCenter.h", true },
             { "app/models/BatchModel.cpp", "app/window/batch/LabelTile.h", false },
             { "app/kit/Colors.cpp", "app/wizard/WizardModel.h", false },
             { "jobs/pipeline/JobQueue.cpp", "platform/bluez/BluezPlatform.h", false },
             { "core/render/Renderer.cpp", "app/models/BatchModel.h", false },
             { "app/models/BatchModel.cpp", "tests/support/TempHome.h", false },
             { "app/tray/MenuBarController.cpp", "app/start/AppWiring.h", false },
         })
        EXPECT_EQ(mayInclude(c.file, c.header), c.allowed) << c.file << " including " << c.header;
}

TEST(IncludeRoomsTest, NoIncludeOfTheProgramClimbs)
{
    const fs::path root = DOTWREN_SOURCE_DIR;
    // The capture is the quoted path, and it matches only if that path has a slash. Angle-bracket
    // includes and quoted names without a folder are never checked.
    const std::regex include(R"re(^\s*#\s*include\s*"([^"]+/[^"]+)")re");
    std::vector<std::string> climbing;
    size_t files = 0;
    // These are the same top folders the rooms begin with. main.cpp at the root and tests/ are not
    // walked.
    for (std::string_view top : { "core", "links", "jobs", "platform", "app" }) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / top)) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
                continue;
            ++files;
            // The path is made relative and given forward slashes, so it can be compared against
            // the room prefixes.
            const std::string file = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::smatch match;
            for (std::string line; std::getline(in, line);) {
                // Every line of the file is tried, so the scan does not stop at the first include.
                if (std::regex_search(line, match, include) && !mayInclude(file, match[1].str()))
                    climbing.push_back(file + " includes " + match[1].str());
            }
        }
    }
    // An empty walk would pass: the tree must have been found.
    EXPECT_GT(files, 100u);
    // The failure message prints every climbing include found in one run, not just the first.
    EXPECT_TRUE(climbing.empty()) << ::testing::PrintToString(climbing);
}

} // namespace
} // namespace dotwren
