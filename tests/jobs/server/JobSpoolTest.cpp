#include "jobs/server/JobSpool.h"

#include "core/base/Failure.h"
#include "core/base/FileBytes.h"
#include "tests/support/FolderNames.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace dotwren {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Stage = SpooledJob::Stage;

const Bytes document { '%', 'P', 'D', 'F', '-', '1', '.', '4', '\n', 0, 255 };

unsigned modeOf(const std::string& path) { return unsigned(fs::status(path).permissions() & fs::perms::all); }

class JobSpoolTest : public testing::Test {
protected:
    std::string folder = test::makeTempDir("state") + "/dotwren/spool";
};

TEST_F(JobSpoolTest, AKeptJobIsAPrivateFileInAPrivateFolderUntilItIsSettled)
{
    JobSpool spool(folder);
    EXPECT_EQ(modeOf(folder), 0700u);
    {
        const SpooledJob job = spool.keep(document);
        EXPECT_EQ(job.stage(), Stage::accepted);
        EXPECT_EQ(test::folderNames(folder), std::vector { job.fileName() });
        EXPECT_TRUE(job.fileName().ends_with(".job")) << job.fileName();
        EXPECT_EQ(modeOf(folder + "/" + job.fileName()), 0600u);
        EXPECT_EQ(readFileBytes(folder + "/" + job.fileName()), document);
        EXPECT_EQ(job.bytes(), document);
    }
    EXPECT_TRUE(test::folderNames(folder).empty());
}

TEST_F(JobSpoolTest, AFolderOpenToOthersIsMadePrivateAndALinkInItsPlaceIsRefused)
{
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::all, fs::perm_options::replace);
    JobSpool(folder).keep(document);
    EXPECT_EQ(modeOf(folder), 0700u);

    const std::string elsewhere = test::makeTempDir("elsewhere");
    const std::string linked = folder + "-link";
    fs::create_directory_symlink(elsewhere, linked);
    EXPECT_THROW(JobSpool { linked }, Failure);
    EXPECT_TRUE(test::folderNames(elsewhere).empty());
}

// What a later start finds of jobs a process left: each stage by its name, in the order they came;
// a half-written file is no job and goes; other names are none of its business.
TEST_F(JobSpoolTest, LeftJobsAreFoundByStageInArrivalOrder)
{
    fs::create_directories(folder);
    const struct {
        std::string name;
        std::optional<Stage> found;
        bool stays;
    } files[] = {
        { "00001765000000000003-77.sending", Stage::sending, true },
        { "00001765000000000001-77.job", Stage::accepted, true },
        { "00001765000000000002-77.again", Stage::again, true },
        { "00001765000000000004-77.part", std::nullopt, false },
        { "00001765000000000005-77.job~", std::nullopt, true },
        { "notes.txt", std::nullopt, true },
        { "1-77.job", std::nullopt, true },
    };
    for (const auto& file : files)
        writeFileBytes(folder + "/" + file.name, document);
    // A pipe under a job's name must not hold the start.
    ASSERT_EQ(mkfifo((folder + "/00001765000000000006-77.job").c_str(), 0600), 0);

    JobSpool spool(folder);
    std::vector<SpooledJob> left = spool.leftovers();
    ASSERT_EQ(left.size(), 3u);
    const Stage order[] = { Stage::accepted, Stage::again, Stage::sending };
    for (std::size_t n = 0; n < left.size(); ++n) {
        EXPECT_EQ(left[n].stage(), order[n]) << n;
        EXPECT_EQ(left[n].bytes(), document);
    }
    for (const auto& file : files)
        EXPECT_EQ(fs::exists(folder + "/" + file.name), file.stays) << file.name;
    left.clear();
    EXPECT_EQ(test::folderNames(folder),
        (std::vector<std::string> {
            "00001765000000000005-77.job~", "00001765000000000006-77.job", "1-77.job", "notes.txt" }));
}

TEST_F(JobSpoolTest, AJobInHandIsNoLeftoverAndMovesOnUnderItsName)
{
    JobSpool spool(folder);
    SpooledJob job = spool.keep(document);
    // Another server starting beside this one must not take it.
    EXPECT_TRUE(JobSpool(folder).leftovers().empty());
    EXPECT_EQ(test::folderNames(folder), std::vector { job.fileName() });

    job.moveTo(Stage::sending);
    EXPECT_TRUE(job.fileName().ends_with(".sending")) << job.fileName();
    EXPECT_EQ(test::folderNames(folder), std::vector { job.fileName() });
    EXPECT_EQ(job.bytes(), document);

    // Moved, the job is still one file, removed once.
    SpooledJob moved = std::move(job);
    EXPECT_EQ(test::folderNames(folder), std::vector { moved.fileName() });
}

// A program started while a job is in hand (a renderer, lpadmin) would otherwise hold the job's lock
// after the server died, and the next start would leave the job alone as if it were still printing.
TEST_F(JobSpoolTest, NoDescriptorOfTheSpoolGoesToAProgramItsProcessStarts)
{
    JobSpool spool(folder);
    const SpooledJob job = spool.keep(document);
    writeFileBytes(folder + "/00001765000000000001-77.job", document);
    const std::vector<SpooledJob> left = spool.leftovers();
    ASSERT_EQ(left.size(), 1u);
    int open = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code gone;
        const fs::path target = fs::read_symlink(entry.path(), gone);
        if (gone || !target.string().starts_with(fs::canonical(folder).string()))
            continue;
        ++open;
        EXPECT_TRUE(fcntl(std::stoi(entry.path().filename().string()), F_GETFD) & FD_CLOEXEC) << target;
    }
    // The folder, and each job's folder and file.
    EXPECT_EQ(open, 5);
}

TEST_F(JobSpoolTest, JobsKeptAtOnceEachGetAFileOfTheirOwn)
{
    JobSpool spool(folder);
    std::vector<SpooledJob> jobs;
    for (int n = 0; n < 20; ++n)
        jobs.push_back(spool.keep(Bytes(std::size_t(n), std::uint8_t(n))));
    EXPECT_EQ(test::folderNames(folder).size(), jobs.size());
    for (int n = 0; n < 20; ++n)
        EXPECT_EQ(jobs[std::size_t(n)].bytes(), Bytes(std::size_t(n), std::uint8_t(n)));
}

} // namespace
} // namespace dotwren
