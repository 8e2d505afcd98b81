/*
 * Resolves the x offset against the profile, fills one job's options from the persisted settings
 * and keeps a process-wide copy behind a mutex. appOptions returns a copy, so callers never share
 * state with a later setAppOptions.
 */
#include "core/settings/Options.h"

#include "core/settings/Settings.h"

#include <mutex>

namespace dotwren {

int Options::xOffset() const { return xOffsetOverride.value_or(profile.defaultXOffset()); }

void Options::setXOffset(int dots) { xOffsetOverride = dots; }

Options Options::fromSettings()
{
    Options options;
    options.profile = Settings::profile();
    // The stored label becomes only the fallback; label stays unset, and fields not read here keep
    // their defaults.
    options.fallbackLabel = Settings::label();
    options.trim = Settings::trim();
    options.density = Settings::density();
    options.speed = Settings::speed();
    options.dither = Settings::dither();
    return options;
}

namespace {

struct AppOptionsStore {
    std::mutex lock;
    Options options;
};

AppOptionsStore& appOptionsStore()
{
    static AppOptionsStore store;
    return store;
}

} // namespace

Options appOptions()
{
    AppOptionsStore& store = appOptionsStore();
    std::lock_guard guard(store.lock);
    return store.options;
}

void setAppOptions(const Options& options)
{
    AppOptionsStore& store = appOptionsStore();
    std::lock_guard guard(store.lock);
    store.options = options;
}

} // namespace dotwren
