#pragma once

#include <QProcess>

#include <string>

namespace dotwren::test {

// A dbus-daemon of the test's own, with a policy like the system bus's: only org.bluez may be owned,
// method calls go only to org.bluez (or, with blueZDenied, nowhere) and to our Bluetooth profile.
// DBUS_SYSTEM_BUS_ADDRESS points at it while it lives. Make it before the first use of the system
// bus in the process: Qt connects to that bus once.
class PrivateSystemBus {
public:
    enum class Policy { bluezAllowed, bluezDenied };

    explicit PrivateSystemBus(Policy policy = Policy::bluezAllowed);
    ~PrivateSystemBus();
    PrivateSystemBus(const PrivateSystemBus&) = delete;
    PrivateSystemBus& operator=(const PrivateSystemBus&) = delete;

    const std::string& address() const { return m_address; }

private:
    QProcess m_daemon;
    std::string m_address;
};

} // namespace dotwren::test
