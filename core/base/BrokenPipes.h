#pragma once

namespace dotwren {

// A peer that went away (a Bluetooth link, a socket, a pipe to a tool) must give EPIPE on a write, not end
// the process: each program's main calls this first, once. Child programs get SIGPIPE back at its default:
// QProcess resets it in its children itself, and the desktop launcher names it for posix_spawn.
void ignoreBrokenPipes();

} // namespace dotwren
