#pragma once

#include <string>
#include <sys/types.h>

namespace dotwren::test {

// A dbus-daemon of the test's own, which anyone may connect to and own names on. It stands in for the
// session or the system bus: the matching DBUS_*_BUS_ADDRESS is set to it, so it must be started before
// the process first uses that bus. The daemon is stopped by its process id when this ends, and dies
// with the thread that started it if the test crashes.
class PrivateBus {
public:
    enum class Kind { session, system };
    // Who may do what: anything; or as on a system bus with BlueZ, where only org.bluez may be owned
    // and method calls go only to org.bluez (none at all with bluezDenied) and to Bluetooth profiles.
    enum class Policy { open, bluez, bluezDenied };

    explicit PrivateBus(Kind kind = Kind::session, Policy policy = Policy::open);
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const std::string& address() const { return m_address; }
    // The daemon stops, and everyone loses the bus; a new one listens at the same address.
    void restart();

private:
    void start();
    void stop();

    pid_t m_pid = -1;
    std::string m_folder;
    std::string m_address;
};

} // namespace dotwren::test
