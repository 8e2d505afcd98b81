#pragma once

#include <functional>
#include <optional>
#include <string>

namespace dotwren {

// The settings file "com.orvenal.plattix.settings.ini" in $XDG_CONFIG_HOME (~/.config when unset).
// Every read sees the file as it is now, so a value written by another window or process counts;
// every write reaches the file at once without losing the other keys. A settings file that is not a
// regular file counts as absent, and writes leave it alone (and fail). A write that fails is undone:
// later reads see what the file holds.
class SettingsStore {
public:
    static std::string path();

    std::optional<std::string> string(const std::string& key) const;
    void setString(const std::string& key, const std::string& value) const;
    void remove(const std::string& key) const;

    // A write that did not reach the file (read-only, a full disk, a folder that cannot be made, a
    // folder in the file's place) is logged once and handed to this handler, on the writing thread,
    // with the key and the reason.
    using WriteFailureHandler = std::function<void(const std::string& key, const std::string& reason)>;
    static void setWriteFailureHandler(WriteFailureHandler handler);
};

} // namespace dotwren
