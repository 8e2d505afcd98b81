#include "ClassicHost.h"

#include <mutex>

namespace dotwren {

namespace {

struct Installed {
    std::mutex lock;
    std::shared_ptr<ClassicHost> host;
};

Installed& installed()
{
    static Installed slot;
    return slot;
}

} // namespace

std::shared_ptr<ClassicHost> ClassicHost::shared()
{
    std::lock_guard guard(installed().lock);
    return installed().host;
}

void ClassicHost::install(std::shared_ptr<ClassicHost> host)
{
    std::lock_guard guard(installed().lock);
    installed().host = std::move(host);
}

} // namespace dotwren
