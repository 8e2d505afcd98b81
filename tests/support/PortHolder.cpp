/*
 * Opens a TCP socket on the loopback address with port 0, so the system picks a free port. It then
 * listens and reads the chosen port back with getsockname. The port stays taken until the
 * destructor closes the socket.
 */
#include "tests/support/PortHolder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace dotwren::test {

PortHolder::PortHolder()
    : m_socket(socket(AF_INET, SOCK_STREAM, 0))
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(m_socket, 1);
    getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
    // ntohs turns the port from network byte order into host order.
    m_port = ntohs(address.sin_port);
}

PortHolder::~PortHolder() { close(m_socket); }

} // namespace dotwren::test
