#pragma once

#include <cstdint>

namespace dotwren::test {

// Holds 127.0.0.1 at a free port while it lives, as another copy of the program or another app would.
class PortHolder {
public:
    PortHolder();
    ~PortHolder();
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    std::uint16_t port() const { return m_port; }

private:
    int m_socket;
    std::uint16_t m_port = 0;
};

} // namespace dotwren::test
