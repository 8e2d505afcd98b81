#include "jobs/cli/PrinterCommands.h"

#include "core/base/EscapedText.h"
#include "core/base/Failure.h"
#include "core/base/FileBytes.h"
#include "core/base/Log.h"
#include "core/render/Pages.h"
#include "core/render/TestLabel.h"
#include "jobs/cli/StandardOutput.h"
#include "jobs/pipeline/JobPipeline.h"
#include "jobs/pipeline/SharedPrinter.h"

namespace dotwren {

namespace {

// The file's name as a title: "labels/order.pdf" → "order.pdf", "labels/" → "labels".
std::string lastPathComponent(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos || path.size() == 1 ? path : path.substr(slash + 1);
}

// The printer queue's PostScript asks for setup again; a PostScript file named here is the user's own.
std::vector<std::uint8_t> documentBytes(const std::string& path)
{
    std::vector<std::uint8_t> bytes = readFileBytes(path);
    if (isPostScript(bytes))
        throw Failure("Can’t print " + lastPathComponent(path) + ". " + convertPostScriptFirst);
    return bytes;
}

int printOneFile(const std::string& path, const Options& opts)
{
    return runJob(documentBytes(path), opts, lastPathComponent(path));
}

// The files are rendered one after another as their labels are sent, so that a retry holds their bytes
// and not their labels.
int printSeveralFiles(const std::vector<std::string>& paths, const Options& opts)
{
    std::vector<std::vector<std::uint8_t>> files;
    for (const std::string& path : paths)
        files.push_back(documentBytes(path));
    return runJob(PrintContent::documents(std::move(files)), opts, std::to_string(paths.size()) + " files");
}

// A device's name comes from anyone nearby: written raw, it could start a line of its own or send
// the terminal an escape sequence.
std::string deviceLine(const NearbyDevice& device)
{
    return std::string(device.match ? "→" : " ") + " " + escapedControls(device.name) + "  " + device.signal() + "  "
        + device.id.text();
}

} // namespace

void printFiles(const CommandLine& line)
{
    const std::vector<std::string>& files = line.positional;
    if (files.empty())
        throw Failure("usage: dotwren print FILE... [options]");
    const int labels = files.size() == 1 ? printOneFile(files.front(), line.opts) : printSeveralFiles(files, line.opts);
    say("Done: " + std::to_string(labels) + " page(s)");
}

void printTestLabel(const CommandLine& line)
{
    const Options& opts = line.opts;
    const LabelSize label = opts.label.value_or(opts.fallbackLabel);
    runJob(makeTestPDF(label, false, testLabelFooter(opts), opts.profile), opts, "test label");
}

void printSelfTest(const CommandLine& line)
{
    const std::string commands = "REFERENCE 0,0\nSELFTEST\n";
    deliver({ std::vector<std::uint8_t>(commands.begin(), commands.end()) }, line.opts);
}

void scanDevices(const CommandLine& line)
{
    const std::vector<NearbyDevice> devices = sharedPrinter(line.opts)->scanAll(10);
    if (devices.empty())
        say(line.opts.profile.usesClassic() ? "No paired Phomemo printers found. Pair in Settings > Bluetooth first."
                                            : "No Bluetooth LE devices found");
    for (const NearbyDevice& device : devices)
        printLine(deviceLine(device));
}

} // namespace dotwren
