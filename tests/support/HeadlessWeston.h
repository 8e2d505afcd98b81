#pragma once

#include <QProcess>

#include <string>

namespace dotwren::test {

// A Wayland compositor of the test's own (Weston's headless backend, no seat) with a runtime folder of its
// own. While it runs, the environment names it and asks Qt for its Wayland platform, so that programs the
// test starts open their windows there. Ended by its process id at the end.
class HeadlessWeston {
public:
    HeadlessWeston();
    ~HeadlessWeston();
    HeadlessWeston(const HeadlessWeston&) = delete;
    HeadlessWeston& operator=(const HeadlessWeston&) = delete;

    bool running() const { return !m_socket.empty(); }
    // What the compositor wrote so far.
    QString log();

private:
    QProcess m_compositor;
    std::string m_socket;
    QByteArray m_platform;
};

} // namespace dotwren::test
