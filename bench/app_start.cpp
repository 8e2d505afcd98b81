// The desktop application's start as a user meets it, the real program on an X server of its own (Xvfb)
// with a session bus of its own: the time from exec to the first painted print window
// (--demo-window print) and to the running event loop of a start with the status item alone; the
// resident memory after each start; and the time a second start takes to hand a file over to the
// running one and exit; beside them, the cost of loading the program at all. Prints figures; asserts nothing.
#include "core/base/FileBytes.h"
#include "core/settings/Settings.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/PrivateBus.h"
#include "tests/support/ServeProcess.h"
#include "tests/support/TempHome.h"
#include "tests/support/XDisplay.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

using namespace dotwren;
using namespace dotwren::test;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto limit = std::chrono::seconds(30);

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

pid_t spawn(const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // Its output would mix with the figures.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    posix_spawn(&pid, DOTWREN_BINARY, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void stop(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

double residentMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

// Watches the screen for the first window that a client maps, and for its first paint.
class FirstPaint {
public:
    FirstPaint()
        : m_x(xcb_connect(nullptr, nullptr))
        , m_root(xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root)
    {
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_x, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_x);
    }
    ~FirstPaint() { xcb_disconnect(m_x); }

    std::optional<xcb_window_t> awaitMap(Clock::time_point start)
    {
        while (Clock::now() - start < limit) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(m_x)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
                free(event);
                if (mapped)
                    return window;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return std::nullopt;
    }

    // The window's middle differs from what the screen showed there when it was mapped.
    bool awaitPaint(xcb_window_t window, Clock::time_point start)
    {
        const std::vector<uint8_t> before = middle(window);
        while (Clock::now() - start < limit) {
            if (middle(window) != before)
                return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

private:
    std::vector<uint8_t> middle(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(m_x, xcb_get_geometry(m_x, window), nullptr);
        if (!geometry)
            return {};
        const int16_t x = int16_t(geometry->width / 2 - 8);
        const int16_t y = int16_t(geometry->height / 2 - 8);
        free(geometry);
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            m_x, xcb_get_image(m_x, XCB_IMAGE_FORMAT_Z_PIXMAP, window, x, y, 16, 16, ~0u), nullptr);
        if (!image)
            return {};
        const uint8_t* data = xcb_get_image_data(image);
        std::vector<uint8_t> pixels(data, data + xcb_get_image_data_length(image));
        free(image);
        return pixels;
    }

    xcb_connection_t* m_x;
    xcb_window_t m_root;
};

// The running application answers a call to its object only from its event loop.
bool eventLoopAnswers()
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        "org.orvenal.Dotwren", "/org/orvenal/Dotwren", "org.freedesktop.Application", "ActivateAction");
    call << QString("none") << QVariantList() << QVariantMap();
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 30000).type() == QDBusMessage::ReplyMessage;
}

// What any start of the program costs before it does anything: loading and linking its libraries.
void baseline()
{
    std::vector<double> runs;
    for (int run = 0; run < 5; ++run) {
        const Clock::time_point start = Clock::now();
        const pid_t version = spawn({ "dotwren", "version" });
        waitpid(version, nullptr, 0);
        runs.push_back(msSince(start));
    }
    std::sort(runs.begin(), runs.end());
    std::printf("exec to exit of dotwren version, the cost of any start: median %.0f ms\n", runs[runs.size() / 2]);
}

void firstWindow()
{
    FirstPaint screen;
    const Clock::time_point start = Clock::now();
    const pid_t app = spawn({ "dotwren", "app", "--demo-window", "print", "--port", "0" });
    const std::optional<xcb_window_t> window = screen.awaitMap(start);
    const double mapped = msSince(start);
    if (window && screen.awaitPaint(*window, start))
        std::printf("exec to the first painted print window: %.0f ms (mapped after %.0f ms; goal under 400 ms)\n",
            msSince(start), mapped);
    else
        std::printf("the print window did not appear\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::printf("resident memory with the print window: %.1f MiB (goal under 150 MB)\n", residentMiB(app));
    stop(app);
}

void trayOnly(const std::string& document)
{
    Settings::setSetupFinished(true);
    const Clock::time_point start = Clock::now();
    const pid_t app = spawn({ "dotwren", "app", "--port", "0" });
    while (!eventLoopAnswers() && Clock::now() - start < limit)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    std::printf("exec to the running event loop, status item alone: %.0f ms\n", msSince(start));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::printf("resident memory with the status item alone: %.1f MiB (goal under 150 MB)\n", residentMiB(app));

    std::vector<double> handOvers;
    for (int run = 0; run < 10; ++run) {
        const Clock::time_point begin = Clock::now();
        const pid_t second = spawn({ "dotwren", "app", document });
        int status = -1;
        waitpid(second, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::printf("a second start ended with status %d\n", status);
        handOvers.push_back(msSince(begin));
    }
    std::sort(handOvers.begin(), handOvers.end());
    std::printf("hand-over of a file by a second start, exec to exit: median %.0f ms, max %.0f ms over %zu "
                "starts (goal under 150 ms)\n",
        handOvers[handOvers.size() / 2], handOvers.back(), handOvers.size());
    stop(app);
}

} // namespace

int main(int argc, char** argv)
{
    TempHome home;
    QCoreApplication application(argc, argv);
    XDisplay display;
    if (!display.running()) {
        std::printf("Xvfb did not start\n");
        return 1;
    }
    PrivateBus bus;
    const std::string document = makeTempDir("documents") + "/label.pdf";
    writeFileBytes(document, labelPdf(1));
    baseline();
    firstWindow();
    trayOnly(document);
    return 0;
}
