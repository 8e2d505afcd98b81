// The desktop application's start as a user meets it, the real program on an X server of its own (Xvfb)
// with a session bus of its own: the time from exec to the first painted print window
// (--demo-window print), over several starts with the page cache warm and, where the machine lets this
// program drop it, one with the cache cold; the time to the running event loop of a start with the status
// item alone; the resident memory after each start; beside them, the cost of loading the program at all.
// The hand-over to a running application has a benchmark of its own (handover). Prints figures; asserts
// nothing.
#include "bench/BenchDesktop.h"
#include "bench/MainThreadTiming.h"
#include "bench/ProcessTiming.h"
#include "core/settings/Settings.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace dotwren;
using namespace dotwren::bench;
using namespace dotwren::test;

namespace {

constexpr auto limit = std::chrono::seconds(30);
constexpr int windowSamples = 7;

double residentMiB(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6)) / 1024;
    return 0;
}

pid_t startApp(const std::vector<std::string>& arguments)
{
    std::vector<std::string> line { "dotwren", "app" };
    line.insert(line.end(), arguments.begin(), arguments.end());
    return spawnQuiet(DOTWREN_BINARY, line);
}

// One start of the print window: exec to its map and to its first paint; none when it did not appear.
struct WindowStart {
    double mapped = 0;
    double painted = 0;
};

// Watches the screen from before the program starts: the screen's pixels then, the first window a client
// maps, and the first time the screen under that window's middle differs from what it showed before the
// start. A window that paints before it is seen mapped still counts, at the time it is seen.
class FirstPaint {
public:
    FirstPaint()
        : m_x(xcb_connect(nullptr, nullptr))
        , m_screen(xcb_setup_roots_iterator(xcb_get_setup(m_x)).data)
    {
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_x, m_screen->root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_x);
        m_before = screenPixels(0, 0, m_screen->width_in_pixels, m_screen->height_in_pixels);
    }
    ~FirstPaint() { xcb_disconnect(m_x); }
    FirstPaint(const FirstPaint&) = delete;
    FirstPaint& operator=(const FirstPaint&) = delete;

    std::optional<WindowStart> await(Clock::time_point start)
    {
        const std::optional<xcb_window_t> window = awaitMap(start);
        if (!window)
            return std::nullopt;
        WindowStart times { msSince(start), 0 };
        const auto [x, y] = middle(*window);
        const std::vector<uint8_t> was = beforeAt(x, y);
        while (Clock::now() - start < limit) {
            if (screenPixels(x, y, side, side) != was) {
                times.painted = msSince(start);
                return times;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return std::nullopt;
    }

private:
    static constexpr int side = 16;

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

    // The top left of the square in the window's middle, on the screen.
    std::pair<int16_t, int16_t> middle(xcb_window_t window)
    {
        xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(m_x, xcb_get_geometry(m_x, window), nullptr);
        if (!geometry)
            return { 0, 0 };
        const auto x = int16_t(geometry->width / 2 - side / 2);
        const auto y = int16_t(geometry->height / 2 - side / 2);
        free(geometry);
        xcb_translate_coordinates_reply_t* onScreen = xcb_translate_coordinates_reply(
            m_x, xcb_translate_coordinates(m_x, window, m_screen->root, x, y), nullptr);
        if (!onScreen)
            return { 0, 0 };
        const std::pair<int16_t, int16_t> point { onScreen->dst_x, onScreen->dst_y };
        free(onScreen);
        return point;
    }

    std::vector<uint8_t> screenPixels(int16_t x, int16_t y, uint16_t width, uint16_t height)
    {
        xcb_get_image_reply_t* image = xcb_get_image_reply(
            m_x, xcb_get_image(m_x, XCB_IMAGE_FORMAT_Z_PIXMAP, m_screen->root, x, y, width, height, ~0u), nullptr);
        if (!image)
            return {};
        const uint8_t* data = xcb_get_image_data(image);
        std::vector<uint8_t> pixels(data, data + xcb_get_image_data_length(image));
        free(image);
        return pixels;
    }

    // The square at x, y as the screen showed it before the start.
    std::vector<uint8_t> beforeAt(int16_t x, int16_t y) const
    {
        const size_t bytesPerPixel = m_before.size() / (size_t(m_screen->width_in_pixels) * m_screen->height_in_pixels);
        std::vector<uint8_t> square;
        for (int row = 0; row < side; ++row) {
            const size_t at = ((size_t(y) + row) * m_screen->width_in_pixels + size_t(x)) * bytesPerPixel;
            if (at + side * bytesPerPixel <= m_before.size())
                square.insert(
                    square.end(), m_before.begin() + long(at), m_before.begin() + long(at + side * bytesPerPixel));
        }
        return square;
    }

    xcb_connection_t* m_x;
    xcb_screen_t* m_screen;
    std::vector<uint8_t> m_before;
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
    for (int run = 0; run < 5; ++run)
        runs.push_back(timedRun(DOTWREN_BINARY, { "dotwren", "version" }).ms);
    std::printf("exec to exit of dotwren version, the cost of any start: median %.0f ms\n", percentile(runs, 0.5));
}

// One start of the print window, ended once it painted; the resident memory then goes to memory.
std::optional<WindowStart> startPrintWindow(double* memory = nullptr)
{
    FirstPaint screen;
    const Clock::time_point start = Clock::now();
    const pid_t app = startApp({ "--demo-window", "print", "--port", "0" });
    const std::optional<WindowStart> times = screen.await(start);
    if (times && memory) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        *memory = residentMiB(app);
    }
    stop(app);
    return times;
}

// Empties the page cache, which only root may do; the reason when it cannot be done here.
std::optional<std::string> dropPageCache()
{
    sync();
    std::ofstream control("/proc/sys/vm/drop_caches");
    if (control << "3" << std::flush)
        return std::nullopt;
    return std::string(std::strerror(errno));
}

void firstWindow()
{
    std::vector<double> mapped;
    std::vector<double> painted;
    double memory = 0;
    int missing = 0;
    // The first start warms the page cache and is not counted.
    startPrintWindow();
    for (int sample = 0; sample < windowSamples; ++sample) {
        if (const std::optional<WindowStart> times = startPrintWindow(sample == 0 ? &memory : nullptr)) {
            mapped.push_back(times->mapped);
            painted.push_back(times->painted);
        } else {
            ++missing;
        }
    }
    if (!painted.empty())
        std::printf("exec to the first painted print window, warm cache: median %.0f ms, min %.0f, max %.0f over %zu "
                    "starts (mapped after a median %.0f ms; goal under 400 ms)\n",
            percentile(painted, 0.5), percentile(painted, 0), percentile(painted, 1), painted.size(),
            percentile(mapped, 0.5));
    if (missing > 0)
        std::printf("the print window did not appear in %d of %d starts\n", missing, windowSamples);
    std::printf("resident memory with the print window: %.1f MiB (goal under 150 MB)\n", memory);

    if (const std::optional<std::string> refused = dropPageCache()) {
        std::printf("cold cache: not measured, the page cache cannot be dropped here (/proc/sys/vm/drop_caches: "
                    "%s)\n",
            refused->c_str());
        return;
    }
    if (const std::optional<WindowStart> cold = startPrintWindow())
        std::printf("exec to the first painted print window, cold cache: %.0f ms (mapped after %.0f ms)\n",
            cold->painted, cold->mapped);
    else
        std::printf("cold cache: the print window did not appear\n");
}

void trayOnly()
{
    Settings::setSetupFinished(true);
    const Clock::time_point start = Clock::now();
    const pid_t app = startApp({ "--port", "0" });
    while (!eventLoopAnswers() && Clock::now() - start < limit)
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    std::printf("exec to the running event loop, status item alone: %.0f ms\n", msSince(start));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::printf("resident memory with the status item alone: %.1f MiB (goal under 150 MB)\n", residentMiB(app));
    stop(app);
}

} // namespace

int main(int argc, char** argv)
{
    BenchDesktop desktop(argc, argv);
    if (!desktop.ready())
        return 1;
    baseline();
    firstWindow();
    trayOnly();
    return 0;
}
