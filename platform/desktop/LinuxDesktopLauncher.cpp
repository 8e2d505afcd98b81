#include "platform/desktop/LinuxDesktopLauncher.h"

#include "core/base/Log.h"

#include <QFile>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <future>
#include <memory>
#include <poll.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace dotwren {

namespace {

// Settings programs that cannot run on this desktop (gnome-control-center outside GNOME) exit within
// a moment; one still up after it has opened its window.
constexpr std::chrono::seconds settleTime(2);

// What a failed program wrote is logged, at most this much of it.
constexpr std::size_t keptOutput = 2048;
constexpr int loggedLines = 8;

// A started program: its id and the reading end of the pipe that holds its standard output and error.
struct Started {
    pid_t pid = -1;
    int output = -1;
};

// In a session of its own, so that it outlives Dotwren's terminal, with the signals a program expects
// (the process ignores SIGPIPE, and ignored signals would be inherited). Its output goes into a pipe,
// not into Dotwren's standard error, which is the log file. No pid when it cannot start.
Started spawn(const QString& path, const std::vector<std::string>& arguments)
{
    const QByteArray file = QFile::encodeName(path);
    std::vector<char*> argv { const_cast<char*>(file.constData()) };
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return {};
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&files, pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&files, pipe[1], STDERR_FILENO);

    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    Started started;
    const int error = posix_spawn(&started.pid, file.constData(), &files, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&files);
    ::close(pipe[1]);
    if (error != 0) {
        ::close(pipe[0]);
        return {};
    }
    started.output = pipe[0];
    return started;
}

struct Ending {
    int status = 0;
    std::string output;
};

// Reads what is there; false once every writer has closed the pipe.
bool readAvailable(int fd, std::string& kept)
{
    char buffer[4096];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0)
        return errno == EINTR || errno == EAGAIN;
    if (count == 0)
        return false;
    kept.append(buffer, std::min(std::size_t(count), keptOutput - std::min(keptOutput, kept.size())));
    return true;
}

// A thread of its own waits for the program, and so reaps it whenever it ends, and reads the pipe until
// the last program holding it (a browser that xdg-open started) has closed it, so that none of them
// ever writes into a closed pipe. Not the work queue: the wait lasts as long as the program runs, and
// the tries themselves already run on that queue.
std::future<Ending> watch(Started started)
{
    auto ended = std::make_shared<std::promise<Ending>>();
    std::future<Ending> ending = ended->get_future();
    std::thread([started, ended] {
        std::string output;
        bool reaped = false;
        bool open = true;
        while (!reaped || open) {
            pollfd readable { started.output, POLLIN, 0 };
            if (open && ::poll(&readable, 1, 100) > 0)
                open = readAvailable(started.output, output);
            int raw = 0;
            const pid_t done = reaped ? 0 : ::waitpid(started.pid, &raw, open ? WNOHANG : 0);
            if (done == started.pid) {
                reaped = true;
                ended->set_value({ raw, output });
            }
        }
        ::close(started.output);
    }).detach();
    return ending;
}

// The program's output, line by line under its name, so that the log holds only Dotwren's lines.
void logOutput(const std::string& program, const std::string& output)
{
    std::istringstream lines(output);
    int logged = 0;
    for (std::string line; std::getline(lines, line) && logged < loggedLines;)
        if (line.find_first_not_of(" \t\r") != std::string::npos) {
            say(program + ": " + line);
            ++logged;
        }
}

bool staysUpOrSucceeds(const std::string& program, Started started)
{
    std::future<Ending> ending = watch(started);
    if (ending.wait_for(settleTime) == std::future_status::timeout)
        return true;
    const Ending ended = ending.get();
    if (WIFEXITED(ended.status) && WEXITSTATUS(ended.status) == 0)
        return true;
    logOutput(program, ended.output);
    return false;
}

} // namespace

bool LinuxDesktopLauncher::startProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    const QString path = QStandardPaths::findExecutable(QString::fromStdString(program));
    if (path.isEmpty())
        return false;
    const Started started = spawn(path, arguments);
    return started.pid > 0 && staysUpOrSucceeds(program, started);
}

bool LinuxDesktopLauncher::openUrl(const std::string& url)
{
    // xdg-open, run here rather than by the toolkit, whose opener counts as opened whatever xdg-open
    // then finds: without a handler for the address it exits with a failure, which is told.
    return startProgram("xdg-open", { url });
}

} // namespace dotwren
