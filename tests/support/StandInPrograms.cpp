/*
 * Builds a private folder holding one shell script per named program and makes that folder the
 * whole PATH, so only those scripts can be found by name. Each script appends its name and
 * arguments to a shared log, then acts out its behaviour. The long-running ones record their
 * process id so the destructor can end them.
 */
#include "tests/support/StandInPrograms.h"

#include "tests/support/TempHome.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace dotwren::test {

StandInPrograms::StandInPrograms(const std::map<std::string, Behaviour>& installed)
    : m_folder(makeTempDir("programs"))
{
    for (const auto& [name, behaviour] : installed)
        write(name, behaviour);
    setenv("PATH", m_folder.c_str(), 1);
}

// Every process id recorded in the pids file is sent SIGTERM; the folder itself is left in place.
StandInPrograms::~StandInPrograms()
{
    std::ifstream pids(m_folder + "/pids");
    for (pid_t pid; pids >> pid;)
        kill(pid, SIGTERM);
}

std::vector<std::string> StandInPrograms::started() const
{
    std::vector<std::string> lines;
    std::ifstream log(m_folder + "/log");
    for (std::string line; std::getline(log, line);)
        lines.push_back(line);
    return lines;
}

void StandInPrograms::write(const std::string& name, Behaviour behaviour)
{
    const std::string path = m_folder + "/" + name;
    std::ofstream script(path);
    script << "#!/bin/sh\n";
    script << "echo " << name << " \"$@\" >> '" << m_folder << "/log'\n";
    switch (behaviour) {
    case Behaviour::failsAtOnce:
        script << "exit 1\n";
        break;
    case Behaviour::complainsAndFails:
        script << "echo '" << complaint(name) << "' >&2\nexit 3\n";
        break;
    case Behaviour::exitsWithZero:
        script << "exit 0\n";
        break;
    case Behaviour::chattersAndKeepsRunning:
        script << "echo 'Gtk-WARNING: cannot open display' >&2\necho 'terminate called' >&2\n";
        [[fallthrough]];
    case Behaviour::keepsRunning:
        // exec runs the sleep in the shell's own process, so the recorded pid is the process that
        // keeps running, for up to 600 seconds.
        script << "echo $$ >> '" << m_folder << "/pids'\nexec /bin/sleep 600\n";
        break;
    }
    script.close();
    // owner_all makes the script executable, which the shell needs to start it by name from PATH.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

std::string complaint(const std::string& program) { return program + ": no method available for opening it"; }

} // namespace dotwren::test
