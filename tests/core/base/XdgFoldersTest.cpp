/*
 * Checks that each XDG folder function returns its environment variable when that is set and not
 * empty, and otherwise a default folder below HOME; the log file path is built below the state
 * folder. XdgVariable sets or unsets one variable for the life of one row and restores the old
 * value in its destructor, so no row's setting leaks into the next row or into later tests.
 */
#include "core/base/XdgFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace dotwren {
namespace {

// Sets or unsets a variable for one row and puts back what was there.
class XdgVariable {
public:
    XdgVariable(const char* name, const std::optional<std::string>& value)
        : m_name(name)
    {
        // The pointer from getenv may not stay valid once setenv runs, so the old value is copied
        // into a string before anything changes.
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~XdgVariable()
    {
        // m_name keeps the caller's pointer, not a copy, so the name must outlive this object; the
        // rows pass string literals.
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST(XdgFoldersTest, EachFolderIsItsVariableOrItsDefaultBelowHome)
{
    const std::string home = std::getenv("HOME");
    struct Row {
        const char* variable;
        std::optional<std::string> value;
        std::function<std::string()> folder;
        std::string expected;
    };
    // The rows with an empty string show that an empty value counts as unset and gives the
    // default.
    const Row rows[] = {
        { "XDG_CONFIG_HOME", "/tmp/config", configHome, "/tmp/config" },
        { "XDG_CONFIG_HOME", "", configHome, home + "/.config" },
        { "XDG_CONFIG_HOME", std::nullopt, configHome, home + "/.config" },
        { "XDG_DATA_HOME", "/tmp/data", dataHome, "/tmp/data" },
        { "XDG_DATA_HOME", std::nullopt, dataHome, home + "/.local/share" },
        { "XDG_STATE_HOME", "/tmp/state", stateHome, "/tmp/state" },
        { "XDG_STATE_HOME", "", stateHome, home + "/.local/state" },
        { "XDG_STATE_HOME", "/tmp/state", logFilePath, "/tmp/state/dotwren/dotwren.log" },
        { "XDG_STATE_HOME", std::nullopt, logFilePath, home + "/.local/state/dotwren/dotwren.log" },
    };
    for (const Row& row : rows) {
        // Declared inside the loop, so each row's change is undone before the next row sets its
        // own.
        const XdgVariable variable(row.variable, row.value);
        EXPECT_EQ(row.folder(), row.expected) << row.variable << "=" << row.value.value_or("(unset)");
    }
}

} // namespace
} // namespace dotwren
