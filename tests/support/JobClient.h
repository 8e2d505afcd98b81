#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace dotwren::test {

// A TCP port on 127.0.0.1 that nothing listens on at the moment.
std::uint16_t freeLoopbackPort();

// A connection to 127.0.0.1 at the port; the caller closes it. Throws when nobody accepts.
int connectLoopback(std::uint16_t port);

// Sends one job and goes at once: connect, send the bytes (in pieces of the given size), close.
void sendJob(std::uint16_t port, std::span<const std::uint8_t> bytes, std::size_t piece = 65536);

// Sends one job as CUPS's socket backend does by default: connect, send, shut the sending side, and
// wait until the server closes the connection, which it does once the job is done.
void printJob(std::uint16_t port, std::span<const std::uint8_t> bytes);

} // namespace dotwren::test
