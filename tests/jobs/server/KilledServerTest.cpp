#include "core/base/FileBytes.h"
#include "core/encode/TsplEncoder.h"
#include "core/render/Renderer.h"
#include "core/settings/Options.h"
#include "jobs/server/JobSpool.h"
#include "jobs/system/Setup.h"
#include "tests/support/FolderNames.h"
#include "tests/support/JobClient.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/PrivateCups.h"
#include "tests/support/ServeProcess.h"
#include "tests/support/SimulatedMunbyn.h"
#include "tests/support/StderrCapture.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

namespace dotwren::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

// A label page of many small squares: it takes poppler long enough to draw that the server can be
// caught while it renders, with nothing sent yet.
Bytes slowPdf()
{
    std::string content = "0 g\n";
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 250; ++x)
            content += std::to_string(20 + x) + " " + std::to_string(20 + y) + " 0.6 0.6 re f\n";
    return makeRawPDF({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 288 432] /Contents 4 0 R >>", deflatedStream("", content) });
}

// Waits, looking that often, until the condition holds; false when the time runs out first.
bool soon(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(60),
    std::chrono::microseconds every = std::chrono::microseconds(500))
{
    const Clock::time_point deadline = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(every);
    }
    return true;
}

std::size_t sizeOf(const std::string& path)
{
    std::error_code missing;
    const auto size = fs::file_size(path, missing);
    return missing ? 0 : std::size_t(size);
}

bool spoolHolds(const std::string& suffix)
{
    if (!fs::exists(JobSpool::defaultPath()))
        return false;
    for (const std::string& name : folderNames(JobSpool::defaultPath()))
        if (name.ends_with(suffix))
            return true;
    return false;
}

// The labels a simulated printer made of the bytes it received, and whether a label was cut off.
struct Printed {
    std::vector<MonoBitmap> labels;
    std::size_t bytes = 0;
};

Printed printedFrom(const std::string& stream)
{
    SimulatedMunbyn printer;
    printer.receive(fs::exists(stream) ? readFileBytes(stream) : Bytes {});
    Printed printed { {}, printer.bytesReceived() };
    for (const SimulatedMunbyn::Label& label : printer.labels())
        printed.labels.push_back(label.bitmap);
    return printed;
}

std::vector<MonoBitmap> labelsOf(const Bytes& document)
{
    SimulatedMunbyn printer;
    for (const Bytes& job : tsplJobs(renderDocument(document, Options::fromSettings()), Options::fromSettings()))
        printer.receive(job);
    std::vector<MonoBitmap> labels;
    for (const SimulatedMunbyn::Label& label : printer.labels())
        labels.push_back(label.bitmap);
    return labels;
}

// A headless server of the simulated program whose printer's bytes go to a folder of this run.
struct ServerRun {
    explicit ServerRun(const std::string& name, std::uint16_t at = 0)
        : out(makeTempDir(name))
        , serve((qputenv("DOTWREN_SIM_OUT", QByteArray::fromStdString(out)), DOTWREN_SIMULATED_BINARY),
              { "serve", "--headless", "--port", std::to_string(at) })
        , port(serve.waitForListeningPort())
    {
    }

    std::string stream() const { return out + "/munbyn.live"; }

    void kill()
    {
        ::kill(pid_t(serve.pid()), SIGKILL);
        serve.waitForExit();
    }

    std::string out;
    ServeProcess serve;
    std::uint16_t port;
};

// Where the first server is when it is killed; what the one started after it prints of the job.
struct KillCase {
    std::string step;
    std::function<void(ServerRun&, const Bytes&)> killWhen;
    // True: the job prints whole after the restart. False: it is not printed again unasked.
    bool printsAgain;
};

const Bytes document = slowPdf();

const KillCase cases[] = {
    { "receiving",
        [](ServerRun& run, const Bytes& job) {
            // Half the document, the client still sending: the job was never accepted.
            const int connection = connectLoopback(run.port);
            ASSERT_EQ(::send(connection, job.data(), job.size() / 2, MSG_NOSIGNAL), ssize_t(job.size() / 2));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            run.kill();
            ::close(connection);
        },
        false },
    { "rendering",
        [](ServerRun& run, const Bytes& job) {
            sendJob(run.port, job);
            ASSERT_TRUE(soon([] { return spoolHolds(".job"); })) << run.serve.log();
            run.kill();
            ASSERT_EQ(sizeOf(run.stream()), 0u) << "sent before the kill";
        },
        true },
    { "sending",
        [](ServerRun& run, const Bytes& job) {
            sendJob(run.port, job);
            ASSERT_TRUE(soon([&] { return sizeOf(run.stream()) > 0; })) << run.serve.log();
            run.kill();
            ASSERT_TRUE(spoolHolds(".sending"));
        },
        false },
    { "done",
        [](ServerRun& run, const Bytes& job) {
            sendJob(run.port, job);
            ASSERT_TRUE(run.serve.waitForLogLine("] label: printed 1 page(s)", 60000)) << run.serve.log();
            run.kill();
        },
        false },
};

void PrintTo(const KillCase& step, std::ostream* out) { *out << step.step; }

class KilledServerTest : public testing::TestWithParam<KillCase> { };

// A server killed at any step of a job: after the restart the job prints whole if none of it had
// reached the printer, and otherwise is not printed again unasked; no label comes out twice.
TEST_P(KilledServerTest, TheJobPrintsWholeOnceOrIsNotPrintedAgainUnasked)
{
    const KillCase& step = GetParam();
    setenv("XDG_STATE_HOME", makeTempDir("state").c_str(), 1);
    const std::vector<MonoBitmap> expected = labelsOf(document);
    ASSERT_EQ(expected.size(), 1u);

    ServerRun first("first");
    ASSERT_NE(first.port, 0) << first.serve.log();
    step.killWhen(first, document);
    if (HasFatalFailure())
        return;
    const Printed before = printedFrom(first.stream());

    ServerRun second("second");
    ASSERT_NE(second.port, 0) << second.serve.log();
    // A job sent after the start comes after whatever the start took up.
    const Bytes next = labelPdf(1, "Next");
    sendJob(second.port, next);
    ASSERT_TRUE(second.serve.waitForLogLine("] Next: printed 1 page(s)", 60000)) << second.serve.log();
    const Printed after = printedFrom(second.stream());

    std::vector<MonoBitmap> again = after.labels;
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(again.back(), labelsOf(next).front());
    again.pop_back();
    if (step.printsAgain) {
        EXPECT_TRUE(before.labels.empty());
        EXPECT_EQ(again, expected) << second.serve.log();
    } else {
        EXPECT_TRUE(again.empty()) << second.serve.log();
        EXPECT_LE(before.labels.size(), 1u);
    }
    const bool partlySent = step.step == "sending" && before.labels.empty();
    EXPECT_EQ(second.serve.log().find("didn’t finish printing") != std::string::npos, partlySent) << second.serve.log();
    EXPECT_TRUE(folderNames(JobSpool::defaultPath()).empty());
}

// The road of a job from another application: CUPS takes the job as sent once the killed server's
// connection closes, and only the spool still has it; the server restarted on the queue's port prints it.
TEST(KilledServerCupsTest, AJobCupsTookAsSentPrintsAfterTheRestart)
{
    PrivateCups cups;
    if (!cups.running())
        GTEST_SKIP() << "cupsd cannot start here: " << cups.error();
    setenv("XDG_STATE_HOME", makeTempDir("state").c_str(), 1);
    const std::uint16_t port = freeLoopbackPort();
    ServerRun first("first", port);
    ASSERT_EQ(first.port, port) << first.serve.log();
    Setup::installPrinter(port);
    const std::string path = makeTempDir("documents") + "/squares.pdf";
    writeFileBytes(path, document);
    const CommandResult submitted = runCommand("/usr/bin/lp -d MUNBYN_ITPP130B '" + path + "'");
    ASSERT_EQ(submitted.status, 0) << submitted.output;
    ASSERT_TRUE(soon([] { return spoolHolds(".job"); }, std::chrono::seconds(120))) << first.serve.log();
    first.kill();
    // What CUPS sent: its own PDF of the page, not the submitted bytes.
    const std::vector<std::string> left = folderNames(JobSpool::defaultPath());
    ASSERT_EQ(left.size(), 1u);
    const Bytes received = readFileBytes(JobSpool::defaultPath() + "/" + left.front());
    ASSERT_TRUE(soon([] { return runCommand("/usr/bin/lpstat -W completed -o MUNBYN_ITPP130B").output != ""; },
        std::chrono::seconds(60), std::chrono::milliseconds(100)))
        << "CUPS never took the job as sent";

    ServerRun second("second", port);
    ASSERT_EQ(second.port, port) << second.serve.log();
    ASSERT_TRUE(second.serve.waitForLogText(": printed 1 page(s)", 60000)) << second.serve.log();
    EXPECT_EQ(printedFrom(first.stream()).bytes, 0u);
    EXPECT_EQ(printedFrom(second.stream()).labels, labelsOf(received));
    EXPECT_TRUE(folderNames(JobSpool::defaultPath()).empty());
}

INSTANTIATE_TEST_SUITE_P(Steps, KilledServerTest, testing::ValuesIn(cases),
    [](const testing::TestParamInfo<KillCase>& info) { return info.param.step; });

} // namespace
} // namespace dotwren::test
