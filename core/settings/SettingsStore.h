#pragma once

#include <optional>
#include <string>

namespace dotwren {

// The settings file "com.orvenal.plattix.settings.ini" in $XDG_CONFIG_HOME (~/.config when unset).
// Every read sees the file as it is now, so a value written by another window or process counts;
// every write reaches the file at once without losing the other keys. A settings file that is not a
// regular file counts as absent, and writes leave it alone.
class SettingsStore {
public:
    static std::string path();

    std::optional<std::string> string(const std::string& key) const;
    void setString(const std::string& key, const std::string& value) const;
    void remove(const std::string& key) const;
};

} // namespace dotwren
