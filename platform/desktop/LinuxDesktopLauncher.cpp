#include "platform/desktop/LinuxDesktopLauncher.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <future>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace dotwren {

namespace {

// Settings programs that cannot run on this desktop (gnome-control-center outside GNOME) exit within
// a moment; one still up after it has opened its window.
constexpr std::chrono::seconds settleTime(2);

// In a session of its own, so that it outlives Dotwren's terminal, with the signals a program expects
// (the process ignores SIGPIPE, and ignored signals would be inherited). -1 when it cannot start.
pid_t spawn(const QString& path, const std::vector<std::string>& arguments)
{
    const QByteArray file = QFile::encodeName(path);
    std::vector<char*> argv { const_cast<char*>(file.constData()) };
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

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
    pid_t pid = -1;
    const int error = posix_spawn(&pid, file.constData(), nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    return error == 0 ? pid : -1;
}

// A thread of its own waits for the program, and so reaps it whenever it ends. Not the work queue: the
// wait lasts as long as the program runs, and the tries themselves already run on that queue.
bool staysUpOrSucceeds(pid_t pid)
{
    auto ended = std::make_shared<std::promise<int>>();
    std::future<int> status = ended->get_future();
    std::thread([pid, ended] {
        int raw = 0;
        while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) { }
        ended->set_value(raw);
    }).detach();
    if (status.wait_for(settleTime) == std::future_status::timeout)
        return true;
    const int raw = status.get();
    return WIFEXITED(raw) && WEXITSTATUS(raw) == 0;
}

} // namespace

bool LinuxDesktopLauncher::startProgram(const std::string& program, const std::vector<std::string>& arguments)
{
    const QString path = QStandardPaths::findExecutable(QString::fromStdString(program));
    if (path.isEmpty())
        return false;
    const pid_t pid = spawn(path, arguments);
    return pid > 0 && staysUpOrSucceeds(pid);
}

bool LinuxDesktopLauncher::openUrl(const std::string& url)
{
    const QUrl address(QString::fromStdString(url));
    // The desktop services need the desktop application; the command line and the headless server
    // have none (at most a GUI application on the offscreen platform, for fonts) and ask xdg-open.
    if (QCoreApplication::instance() && QCoreApplication::instance()->inherits("QApplication"))
        return QDesktopServices::openUrl(address);
    return startProgram("xdg-open", { address.toString().toStdString() });
}

} // namespace dotwren
