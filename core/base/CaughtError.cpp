#include "core/base/CaughtError.h"

#include "core/base/Log.h"

#include <exception>

namespace dotwren {

namespace {

// The user sees the fallback; the log keeps what really went wrong.
void logReplaced(const std::string& cause, const UserError& fallback)
{
    say("Unexpected error: " + cause + "; shown as “" + fallback.title + "”");
}

} // namespace

UserError caughtUserError(const UserError& fallback)
{
    try {
        throw;
    } catch (const UserError& error) {
        return error;
    } catch (const std::exception& error) {
        logReplaced(error.what(), fallback);
    } catch (...) {
        logReplaced("an exception that is not a std::exception", fallback);
    }
    return fallback;
}

} // namespace dotwren
