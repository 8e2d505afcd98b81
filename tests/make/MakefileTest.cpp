#include "core/base/FileBytes.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace dotwren::test {
namespace {

namespace fs = std::filesystem;

const fs::path sourceDir = DOTWREN_SOURCE_DIR;

// The Makefile, the setup script and the layout rules copied into a folder that is no git checkout, as in
// an exported tree, with the given sources.
std::string exportedTree(const std::vector<std::pair<std::string, std::string>>& sources)
{
    const fs::path tree = makeTempDir("exported");
    fs::create_directories(tree / "scripts");
    fs::copy_file(sourceDir / "Makefile", tree / "Makefile");
    fs::copy_file(sourceDir / ".clang-format", tree / ".clang-format");
    fs::copy_file(sourceDir / "scripts/setup.sh", tree / "scripts/setup.sh");
    for (const auto& [path, text] : sources) {
        fs::create_directories((tree / path).parent_path());
        writeFileBytes((tree / path).string(), std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    return tree.string();
}

// make in the folder, with git stopping above it so that no surrounding checkout lends its file list.
ProgramRun make(const std::string& folder, const std::vector<std::string>& words)
{
    std::vector<std::string> args { "GIT_CEILING_DIRECTORIES=" + fs::path(folder).parent_path().string(), "make",
        "--no-print-directory", "-C", folder };
    args.insert(args.end(), words.begin(), words.end());
    return runProgram("env", args, 120000);
}

TEST(MakefileTest, CheckFormatOutsideAGitCheckoutChecksTheSourcesOrFails)
{
    const std::string laidOut = "int main() { return 0; }\n";
    const std::string crooked = "int  main( ){return 0;}\n";
    struct Row {
        const char* name;
        std::vector<std::pair<std::string, std::string>> sources;
        bool passes;
        std::string said;
    };
    const Row rows[] = {
        { "laid out", { { "core/Good.cpp", laidOut }, { "main.cpp", laidOut } }, true, "" },
        { "a crooked file deep down", { { "core/Good.cpp", laidOut }, { "app/start/Bad.h", crooked } }, false,
            "app/start/Bad.h" },
        { "a crooked main.cpp", { { "main.cpp", crooked } }, false, "main.cpp" },
        { "no sources at all", {}, false, "Could not list the C++ sources" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ProgramRun run = make(exportedTree(row.sources), { "check-format" });
        EXPECT_EQ(run.status == 0, row.passes) << run.out << run.err;
        EXPECT_NE(run.err.find(row.said), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("not a git repository"), std::string::npos) << run.err;
    }
}

// The main job builds the program alone: neither the tests nor the benchmarks.
TEST(MakefileTest, TheExampleBuildsOnlyTheProgram)
{
    const ProgramRun run = make(sourceDir.string(), { "--dry-run", "example" });
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("-DDOTWREN_TESTS=OFF -DDOTWREN_BENCH=OFF"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("--target dotwren\n"), std::string::npos) << run.out;
}

} // namespace
} // namespace dotwren::test
