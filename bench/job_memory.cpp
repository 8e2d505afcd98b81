// Memory of the headless job server taking one large job: a valid one-label PDF padded with an
// unused stream to the size given in MB (512 unless given), sent over loopback as CUPS sends it, with
// no Bluetooth on the machine, so that the job fails as it does with the printer away. Prints the
// job's size, the server's peak and its resident memory once idle, and the goal for the peak (1.3 x
// the job + 100 MB). Asserts nothing.
#include "tests/support/JobClient.h"
#include "tests/support/PdfFixtures.h"
#include "tests/support/ServeProcess.h"
#include "tests/support/TempHome.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace dotwren;

namespace {

constexpr double mebibyte = 1024.0 * 1024.0;

// A one-label PDF of about `size` bytes: the label, and a stream no page uses.
std::vector<std::uint8_t> paddedLabel(std::size_t size)
{
    const std::string content = "0 g 20 20 100 50 re f";
    return test::makeRawPDF({ "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 288 432] /Contents 4 0 R >>",
        "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Length " + std::to_string(size) + " >>\nstream\n" + std::string(size, 'x') + "\nendstream" });
}

// A figure of /proc/<pid>/status ("VmHWM", "VmRSS"), in MB.
double statusMB(qint64 pid, const std::string& key)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(key + ":", 0) == 0)
            return std::strtod(line.c_str() + key.size() + 1, nullptr) / 1024;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 512;
    const std::vector<std::uint8_t> job = paddedLabel(megabytes * std::size_t(mebibyte));

    // A home of its own, and a system bus that is not there: no Bluetooth.
    const test::TempHome home;
    setenv("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + home.path() + "/no-bus").c_str(), 1);
    test::ServeProcess server(DOTWREN_BINARY, { "serve", "--headless", "--port", "0" });
    const std::uint16_t port = server.waitForListeningPort();
    if (port == 0) {
        std::fprintf(stderr, "the server did not start:\n%s", server.log().c_str());
        return 1;
    }
    const double started = statusMB(server.pid(), "VmRSS");
    test::printJob(port, job);
    if (!server.waitForLogText("] label: ", 600000)) {
        std::fprintf(stderr, "the job did not end:\n%s", server.log().c_str());
        return 1;
    }
    // The server trims its heap once the connection is closed.
    usleep(500'000);

    const double size = double(job.size()) / mebibyte;
    std::printf("job                 %8.0f MB\n", size);
    std::printf("server at start     %8.0f MB resident\n", started);
    std::printf("server peak         %8.0f MB (%.2f x the job)\n", statusMB(server.pid(), "VmHWM"),
        statusMB(server.pid(), "VmHWM") / size);
    std::printf("goal for the peak   %8.0f MB (1.3 x the job + 100 MB)\n", 1.3 * size + 100);
    std::printf("server idle after   %8.0f MB resident\n", statusMB(server.pid(), "VmRSS"));
    return 0;
}
