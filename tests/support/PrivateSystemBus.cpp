/*
 * Starts a dbus-daemon through QProcess with a system-bus-like policy written into a temporary
 * folder. It reads the address the daemon prints on standard output and points
 * DBUS_SYSTEM_BUS_ADDRESS at it. The destructor terminates the daemon and kills it if it has not
 * ended within five seconds. The daemon picks its own socket under /tmp, so the address is known
 * only from its output.
 */
#include "PrivateSystemBus.h"

#include "TempHome.h"

#include <QFile>

#include <cstdlib>
#include <stdexcept>

namespace dotwren::test {

namespace {

QString policyText(PrivateSystemBus::Policy policy)
{
    // With bluezDenied this line is left out, so the earlier deny of method calls also covers
    // org.bluez.
    const QString bluez
        = policy == PrivateSystemBus::Policy::bluezAllowed ? "    <allow send_destination=\"org.bluez\"/>\n" : "";
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <listen>unix:tmpdir=/tmp</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow user=\"*\"/>\n"
           "    <deny own=\"*\"/>\n"
           "    <deny send_type=\"method_call\"/>\n"
           "    <allow own=\"org.bluez\"/>\n"
        + bluez
        + "    <allow send_destination=\"org.freedesktop.DBus\"/>\n"
          "    <allow send_interface=\"org.bluez.Profile1\"/>\n"
          "    <allow send_type=\"signal\"/>\n"
          "    <allow send_requested_reply=\"true\" send_type=\"method_return\"/>\n"
          "    <allow send_requested_reply=\"true\" send_type=\"error\"/>\n"
          "    <allow receive_type=\"method_call\"/>\n"
          "    <allow receive_type=\"method_return\"/>\n"
          "    <allow receive_type=\"error\"/>\n"
          "    <allow receive_type=\"signal\"/>\n"
          "  </policy>\n"
          "</busconfig>\n";
}

} // namespace

PrivateSystemBus::PrivateSystemBus(Policy policy)
{
    const QString config = QString::fromStdString(makeTempDir("system-bus")) + "/system-bus.conf";
    QFile file(config);
    // A failed open or write throws before any daemon is started.
    if (!file.open(QIODevice::WriteOnly) || file.write(policyText(policy).toUtf8()) < 0)
        throw std::runtime_error("cannot write the bus configuration");
    file.close();
    // --print-address=1 sends the address to standard output, where QProcess captures it;
    // --nopidfile keeps the daemon from writing a pid file.
    m_daemon.start("dbus-daemon", { "--nofork", "--nopidfile", "--print-address=1", "--config-file=" + config });
    // The daemon prints its address once it listens, so the first output, awaited for up to ten
    // seconds, marks it ready.
    if (!m_daemon.waitForStarted() || !m_daemon.waitForReadyRead(10000))
        throw std::runtime_error("dbus-daemon did not start");
    // readLine takes the first line, and trimmed drops its newline.
    m_address = m_daemon.readLine().trimmed().toStdString();
    setenv("DBUS_SYSTEM_BUS_ADDRESS", m_address.c_str(), 1);
}

PrivateSystemBus::~PrivateSystemBus()
{
    // Asks the daemon to end first and kills it only after five seconds; the final wait reaps it
    // either way.
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(5000))
        m_daemon.kill();
    m_daemon.waitForFinished();
}

} // namespace dotwren::test
