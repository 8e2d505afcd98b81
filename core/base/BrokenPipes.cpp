/*
 * Ignores SIGPIPE process-wide, so writing to a departed peer returns an error.
 */
#include "core/base/BrokenPipes.h"

#include <csignal>

namespace dotwren {

void ignoreBrokenPipes() { std::signal(SIGPIPE, SIG_IGN); }

} // namespace dotwren
