/*
 * Renders in a child process. The document goes into an anonymous memory file handed over at
 * renderDocumentFd, and answers come back through a pipe at renderAnswerFd as frames: a kind byte,
 * then raw fields. Every read waits on one time budget for the whole document; running out of it,
 * a pipe that ends early or a malformed frame kills the child's process group and throws
 * pastRenderLimits with the reason. An error frame becomes the UserError it names. The program
 * path and the limits are process-wide settings under one mutex.
 */
#include "core/render/RenderChild.h"

#include "core/base/UserError.h"
#include "core/render/Pages.h"
#include "core/render/RenderChildProgram.h"
#include "core/render/RenderFrames.h"
#include "core/render/RenderRequest.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <mutex>

extern char** environ;

namespace dotwren {

namespace {

// The pipe holds this many bytes ahead of the reader: a few labels' bits.
constexpr int answerPipeBytes = 1 << 20;

std::mutex settingsLock;
std::optional<std::string> chosenProgram;
RenderLimits chosenLimits;

// A descriptor of its own, above the ones the child is given, so that handing one over cannot
// overwrite the other.
int highDescriptor(int fd)
{
    // The copy is close-on-exec and the original is closed, so the caller holds only the returned
    // descriptor.
    const int high = fcntl(fd, F_DUPFD_CLOEXEC, renderAnswerFd + 1);
    close(fd);
    return high;
}

int documentMemory(std::span<const std::uint8_t> bytes)
{
    // Close-on-exec, so only the dup2'd copy reaches the child.
    const int fd = memfd_create("dotwren-document", MFD_CLOEXEC);
    if (fd < 0)
        throw UserError::unreadable.withDetails(std::string("Cannot hand the document over: ") + std::strerror(errno));
    size_t written = 0;
    // write may take only part of the bytes; it is repeated until all are written.
    while (written < bytes.size()) {
        const ssize_t count = write(fd, bytes.data() + written, bytes.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        // A write of zero bytes fails too, so the loop cannot spin.
        if (count <= 0) {
            const int error = errno;
            close(fd);
            throw UserError::unreadable.withDetails(
                std::string("Cannot hand the document over: ") + std::strerror(error));
        }
        written += size_t(count);
    }
    return highDescriptor(fd);
}

struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;

    SpawnSetup(int document, int answers)
    {
        posix_spawn_file_actions_init(&actions);
        // Descriptors made by dup2 are not close-on-exec, so these two survive into the child at
        // fixed numbers.
        posix_spawn_file_actions_adddup2(&actions, document, renderDocumentFd);
        posix_spawn_file_actions_adddup2(&actions, answers, renderAnswerFd);
        posix_spawnattr_init(&attributes);
        // A group of its own, which is stopped as a whole; no signal blocked or ignored that a limit sends.
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        for (int signal : { SIGXCPU, SIGPIPE, SIGINT, SIGTERM, SIGHUP })
            sigaddset(&defaults, signal);
        // Group 0 makes the child lead a new group whose id is its pid, which is what kill(-m_pid)
        // in end() relies on.
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setsigmask(&attributes, &none);
        // Resets these to their default actions in the child, so a CPU limit's SIGXCPU ends it and
        // endedWith can name the cause.
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
    }
};

std::string endedWith(int status)
{
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
        return "a page needs more processor time than a label may take";
    if (WIFSIGNALED(status))
        return std::string("its renderer stopped: ") + strsignal(WTERMSIG(status));
    return "its renderer stopped with status " + std::to_string(WEXITSTATUS(status));
}

// Nothing to read, nothing to fear: an empty document fails as loading it fails, without a child.
void refuseIfEmpty(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        loadPages(bytes);
}

std::string minutesText(std::chrono::milliseconds time)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time).count();
    // 120000 ms gives "2 min"; 90000 ms gives "90 s".
    return seconds % 60 == 0 ? std::to_string(seconds / 60) + " min" : std::to_string(seconds) + " s";
}

} // namespace

RenderChild::RenderChild(
    std::span<const std::uint8_t> bytes, const Options& opts, std::optional<std::vector<size_t>> pages)
    : RenderChild(RenderRequest { RenderRequest::Task::labels, opts, std::move(pages), limits() }, bytes)
{
    // The first frame of a labels run must be the count; next() compares m_taken with it to stop
    // the child after the last label.
    expect(std::uint8_t(RenderFrame::count));
    m_count = size_t(read<std::uint64_t>());
}

RenderChild::RenderChild(const RenderRequest& request, std::span<const std::uint8_t> bytes)
    : m_limits(request.limits)
    , m_waitLeft(request.limits.wallPerDocument)
{
    refuseIfEmpty(bytes);
    start(request, bytes);
}

RenderChild::~RenderChild() { stop(); }

void RenderChild::start(const RenderRequest& request, std::span<const std::uint8_t> bytes)
{
    const int document = documentMemory(bytes);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        close(document);
        throw UserError::unreadable.withDetails(std::string("Cannot start rendering: ") + std::strerror(errno));
    }
    // The parent keeps the read end; the write end is moved above the child's descriptor numbers.
    m_answers = ends[0];
    const int answers = highDescriptor(ends[1]);
    fcntl(answers, F_SETPIPE_SZ, answerPipeBytes);

    const std::string path = program();
    std::vector<std::string> arguments = request.arguments();
    arguments.insert(arguments.begin(), path);
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    int error = 0;
    {
        const SpawnSetup setup(document, answers);
        error = posix_spawn(&m_pid, path.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
    }
    // The parent's copy of the write end must go, or the child's exit would not give end of file
    // and a read would block until the budget ran out.
    close(document);
    close(answers);
    if (error != 0) {
        m_pid = -1;
        throw UserError::unreadable.withDetails("Cannot start " + path + ": " + std::strerror(error));
    }
}

void RenderChild::end()
{
    // A negative pid sends the signal to the whole process group.
    if (m_pid > 0)
        kill(-m_pid, SIGKILL);
}

void RenderChild::stop()
{
    if (m_pid > 0) {
        end();
        int status = 0;
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
        m_pid = -1;
    }
    if (m_answers >= 0) {
        close(m_answers);
        m_answers = -1;
    }
}

void RenderChild::failed()
{
    // An answer cut short is the child's end: whatever it still does, it is stopped before its status is read.
    int status = 0;
    // When the child was not late it has usually exited already, and waiting here keeps its own
    // status; a late child is killed first. Waiting before stop() means stop() does not reap the
    // child and lose the status.
    if (m_pid > 0) {
        if (m_late)
            end();
        while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) { }
        m_pid = -1;
    }
    stop();
    if (m_late)
        throw pastRenderLimits("it takes longer than " + minutesText(m_limits.wallPerDocument) + " to render");
    throw pastRenderLimits(endedWith(status));
}

void RenderChild::read(void* data, size_t size)
{
    auto* to = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        const auto waited = std::chrono::steady_clock::now();
        pollfd answers { m_answers, POLLIN, 0 };
        // The poll timeout is the budget that remains, never below 0; the time spent is subtracted
        // after each poll, including an interrupted one: 60000 ms left and 2500 ms waited leave
        // 57500 ms.
        const int ready = poll(&answers, 1, int(std::max<std::int64_t>(m_waitLeft.count(), 0)));
        m_waitLeft -= std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - waited);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            m_late = true;
            // failed() always throws, so a late read goes no further.
            failed();
        }
        const ssize_t count = ::read(m_answers, to, size);
        if (count < 0 && errno == EINTR)
            continue;
        // A count of 0 is end of file: the child has closed the pipe.
        if (count <= 0)
            failed();
        to += count;
        size -= size_t(count);
    }
}

// Fills the value with the raw bytes as they arrive from the pipe.
template <typename Value> Value RenderChild::read()
{
    Value value {};
    read(&value, sizeof value);
    return value;
}

std::string RenderChild::readText()
{
    const auto size = read<std::uint32_t>();
    // A length above maxFrameText counts as a broken answer: the child is killed before any buffer
    // is allocated.
    if (size > maxFrameText) {
        end();
        failed();
    }
    std::string text(size, '\0');
    read(text.data(), size);
    return text;
}

void RenderChild::readError()
{
    const auto kind = read<std::uint8_t>();
    const bool hasDetails = read<std::uint8_t>() != 0;
    std::string details = readText();
    // The child is reaped before the error is thrown.
    stop();
    throw errorOfKind(kind, hasDetails ? std::optional(std::move(details)) : std::nullopt);
}

void RenderChild::expect(std::uint8_t kind)
{
    const auto arrived = read<std::uint8_t>();
    // An error frame may come in place of any expected frame; readError() always throws.
    if (arrived == std::uint8_t(RenderFrame::error))
        readError();
    if (arrived != kind) {
        end();
        failed();
    }
}

MonoBitmap RenderChild::next()
{
    expect(std::uint8_t(RenderFrame::label));
    const auto width = read<std::int32_t>();
    const auto height = read<std::int32_t>();
    // The dot count is multiplied in 64 bits, so two large 32-bit sizes cannot overflow before the
    // check.
    if (width <= 0 || height <= 0 || std::int64_t(width) * height > maxFrameDots) {
        end();
        failed();
    }
    std::vector<std::uint8_t> bits(labelBitBytes(width, height));
    read(bits.data(), bits.size());
    // The last label leaves the child nothing to do.
    if (++m_taken == m_count)
        stop();
    return labelOfBits(width, height, bits);
}

size_t RenderChild::pageCount(std::span<const std::uint8_t> bytes)
{
    // A count run sends back a single count frame.
    RenderChild child(RenderRequest { RenderRequest::Task::count, Options(), std::nullopt, limits() }, bytes);
    child.expect(std::uint8_t(RenderFrame::count));
    return size_t(child.read<std::uint64_t>());
}

std::string RenderChild::title(std::span<const std::uint8_t> bytes)
{
    try {
        RenderChild child(RenderRequest { RenderRequest::Task::title, Options(), std::nullopt, limits() }, bytes);
        child.expect(std::uint8_t(RenderFrame::title));
        return child.readText();
    } catch (const UserError&) {
        // Any UserError, from starting the child or from its answer, gives an empty title.
        return {};
    }
}

std::string RenderChild::program()
{
    {
        std::lock_guard lock(settingsLock);
        if (chosenProgram)
            return *chosenProgram;
    }
    std::error_code error;
    // The error is left unread: when the link cannot be read, the path is empty and the result is
    // the bare name "dotwren-render".
    const std::filesystem::path running = std::filesystem::read_symlink("/proc/self/exe", error);
    return (running.parent_path() / "dotwren-render").string();
}

void RenderChild::setProgram(const std::string& path)
{
    std::lock_guard lock(settingsLock);
    // Only children spawned after this call use the new path.
    chosenProgram = path;
}

RenderLimits RenderChild::limits()
{
    std::lock_guard lock(settingsLock);
    return chosenLimits;
}

void RenderChild::setLimits(const RenderLimits& limits)
{
    std::lock_guard lock(settingsLock);
    chosenLimits = limits;
}

} // namespace dotwren
