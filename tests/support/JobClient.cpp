/*
 * Loopback TCP helpers for a job server. They find a port nothing is bound to, connect to it, and
 * send a job's bytes in full. sendJob closes the connection at once; printJob half-closes it and
 * waits for the server to close.
 */
#include "tests/support/JobClient.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace dotwren::test {

namespace {

sockaddr_in loopback(std::uint16_t port)
{
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

void sendAll(int connection, std::span<const std::uint8_t> bytes, std::size_t piece)
{
    for (std::size_t sent = 0; sent < bytes.size();) {
        // MSG_NOSIGNAL turns a reset peer into an error return instead of a SIGPIPE that would end
        // the test. The piece size caps each call, so the server receives the job in chunks.
        const ssize_t n = send(connection, bytes.data() + sent, std::min(piece, bytes.size() - sent), MSG_NOSIGNAL);
        // Both 0 and an error close the caller's connection here before throwing, so callers must
        // not close it again.
        if (n <= 0) {
            close(connection);
            throw std::runtime_error("the job server stopped reading");
        }
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace

std::uint16_t freeLoopbackPort()
{
    // Binding to port 0 lets the kernel choose a port, and getsockname reads that choice back.
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    if (probe < 0 || bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("no free port on 127.0.0.1");
    // The probe is closed, so the port is free on return, but another process may take it before
    // the caller binds it.
    close(probe);
    return ntohs(address.sin_port);
}

int connectLoopback(std::uint16_t port)
{
    const int connection = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    if (connection < 0 || connect(connection, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        close(connection);
        throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
    }
    return connection;
}

void sendJob(std::uint16_t port, std::span<const std::uint8_t> bytes, std::size_t piece)
{
    const int connection = connectLoopback(port);
    sendAll(connection, bytes, piece);
    close(connection);
}

void printJob(std::uint16_t port, std::span<const std::uint8_t> bytes)
{
    const int connection = connectLoopback(port);
    sendAll(connection, bytes, 65536);
    // SHUT_WR sends end-of-stream, so the server sees the job end while the connection stays open
    // for reading.
    shutdown(connection, SHUT_WR);
    char byte;
    // Any reply bytes are read and discarded until the server closes the connection or an error
    // occurs.
    while (recv(connection, &byte, 1, 0) > 0) { }
    close(connection);
}

} // namespace dotwren::test
