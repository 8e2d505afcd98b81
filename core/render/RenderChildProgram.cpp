#include "core/render/RenderChildProgram.h"

#include "core/base/UserError.h"
#include "core/render/Pages.h"
#include "core/render/PdfTitle.h"
#include "core/render/RenderFrames.h"
#include "core/render/RenderLimits.h"
#include "core/render/RenderRequest.h"
#include "core/render/Renderer.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <new>
#include <numeric>
#include <string>

namespace dotwren {

namespace {

// Exit statuses the parent reads as no answer at all.
constexpr int badRequest = 2;
constexpr int answerLost = 3;

// The private memory the process has mapped so far (VmData): what the sanitizers reserve at start is
// counted there too, so the limit is set on top of it and holds for a sanitized build as well.
std::uint64_t dataBytesInUse()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmData:", 0) == 0)
            return std::strtoull(line.c_str() + 7, nullptr, 10) * 1024;
    return 0;
}

void limitMemory(std::uint64_t bytes)
{
    const rlim_t limit = dataBytesInUse() + bytes;
    const rlimit data { limit, limit };
    setrlimit(RLIMIT_DATA, &data);
    const rlimit noCore { 0, 0 };
    setrlimit(RLIMIT_CORE, &noCore);
}

// The processor time from now on: the soft limit moves on with each page, and passing it ends the
// process with SIGXCPU. The hard limit stays, so that the limit can be moved again.
void allowProcessorTime(std::chrono::seconds seconds)
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    const rlim_t used = rlim_t(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + 1;
    rlimit cpu {};
    getrlimit(RLIMIT_CPU, &cpu);
    cpu.rlim_cur = std::min<rlim_t>(used + rlim_t(seconds.count()), cpu.rlim_max);
    setrlimit(RLIMIT_CPU, &cpu);
}

// The answer reaches the parent whole, or the process ends: a parent that stopped reading wants no more.
void send(const std::vector<std::uint8_t>& frame)
{
    size_t written = 0;
    while (written < frame.size()) {
        const ssize_t count = write(renderAnswerFd, frame.data() + written, frame.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            _exit(answerLost);
        written += size_t(count);
    }
}

// The document, mapped read-only: shared with the page cache, so it counts against no limit of ours.
std::span<const std::uint8_t> mappedDocument()
{
    struct stat info { };
    if (fstat(renderDocumentFd, &info) != 0 || info.st_size <= 0)
        return {};
    void* data = mmap(nullptr, size_t(info.st_size), PROT_READ, MAP_PRIVATE, renderDocumentFd, 0);
    if (data == MAP_FAILED)
        _exit(badRequest);
    return { static_cast<const std::uint8_t*>(data), size_t(info.st_size) };
}

std::vector<size_t> pageOrder(const RenderRequest& request, const Pages& pages)
{
    if (!request.pages) {
        std::vector<size_t> order(pages.size());
        std::iota(order.begin(), order.end(), size_t(0));
        return order;
    }
    if (std::ranges::any_of(*request.pages, [&](size_t page) { return page >= pages.size(); }))
        throw UserError::unreadable;
    return *request.pages;
}

void renderLabels(const RenderRequest& request, std::span<const std::uint8_t> bytes)
{
    const Pages pages = loadPages(bytes);
    const std::vector<size_t> order = pageOrder(request, pages);
    send(countFrame(order.size()));
    CanvasMemory memory;
    for (size_t page : order) {
        allowProcessorTime(request.limits.cpuPerPage);
        send(labelFrame(renderPage(*pages[page], request.opts, memory)));
    }
}

void answer(const RenderRequest& request, std::span<const std::uint8_t> bytes)
{
    switch (request.task) {
    case RenderRequest::Task::count:
        send(countFrame(loadPages(bytes).size()));
        break;
    case RenderRequest::Task::title:
        send(titleFrame(pdfTitle(bytes)));
        break;
    case RenderRequest::Task::labels:
        renderLabels(request, bytes);
        break;
    }
}

std::unique_ptr<QCoreApplication> makeApplication()
{
    static int argc = 1;
    static char name[] = "dotwren-render";
    static char* argv[] = { name, nullptr };
    return std::make_unique<QCoreApplication>(argc, argv);
}

} // namespace

int runRenderChild(int argc, char** argv)
{
    // Nothing of the parent's but the document and the pipe. No death signal is asked for: it would come
    // when the thread that started the child ends, which may be long before the reader. A child whose
    // parent is gone fails at its next answer, and its processor limit ends one that computes on.
    close_range(renderAnswerFd + 1, ~0U, 0);
    const std::optional<RenderRequest> request = RenderRequest::parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!request)
        return badRequest;
    limitMemory(request->limits.memoryBytes);
    allowProcessorTime(request->limits.cpuPerPage);
    const std::span<const std::uint8_t> bytes = mappedDocument();
    // Whatever happens, the process ends without running the exit handlers: the leak checker of a
    // sanitized build would report what poppler and fontconfig keep for the life of the process.
    try {
        const std::unique_ptr<QCoreApplication> application = makeApplication();
        answer(*request, bytes);
    } catch (const UserError& error) {
        send(errorFrame(error));
    } catch (const std::bad_alloc&) {
        send(errorFrame(pastRenderLimits("it needs more memory than a label may take")));
    } catch (const std::exception& error) {
        send(errorFrame(UserError::unreadable.withDetails(error.what())));
    }
    _exit(0);
}

} // namespace dotwren
