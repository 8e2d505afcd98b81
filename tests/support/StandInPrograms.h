#pragma once

#include <map>
#include <string>
#include <vector>

namespace dotwren::test {

// How a stand-in program behaves once started.
enum class Behaviour {
    // As gnome-control-center outside GNOME.
    failsAtOnce,
    // As xdg-open without a handler: it says why on standard error and exits with status 3.
    complainsAndFails,
    // As a program that hands the work to one already running.
    exitsWithZero,
    // As a settings window that stays open.
    keepsRunning,
    // As a browser that warns on standard error and stays open.
    chattersAndKeepsRunning,
};

// Stand-ins for the desktops' settings programs and xdg-open, on a PATH of the test's own: each
// writes its name and arguments to a log when it starts. Those still running are ended with it.
class StandInPrograms {
public:
    explicit StandInPrograms(const std::map<std::string, Behaviour>& installed);
    ~StandInPrograms();
    StandInPrograms(const StandInPrograms&) = delete;
    StandInPrograms& operator=(const StandInPrograms&) = delete;

    std::vector<std::string> started() const;

private:
    void write(const std::string& name, Behaviour behaviour);

    std::string m_folder;
};

// The line a complaining stand-in writes to standard error.
std::string complaint(const std::string& program);

} // namespace dotwren::test
