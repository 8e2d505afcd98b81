#pragma once

// What the benchmarks of whole program starts share: starting the program with its output out of the
// figures' way, ending it, and timing it from exec.

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace dotwren::bench {

using Clock = std::chrono::steady_clock;

inline double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The program with the arguments (the first is its name), its output to /dev/null; -1 when it cannot start.
inline pid_t spawnQuiet(const std::string& program, const std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// One run of a program to its end.
struct TimedRun {
    // From exec to exit.
    double ms = 0;
    // The processor time it took, user and system.
    double cpuMs = 0;
    bool exitedWithZero = false;
};

inline TimedRun timedRun(const std::string& program, const std::vector<std::string>& arguments)
{
    const Clock::time_point start = Clock::now();
    const pid_t pid = spawnQuiet(program, arguments);
    int status = -1;
    rusage usage {};
    if (pid > 0)
        wait4(pid, &status, 0, &usage);
    const auto ms = [](const timeval& time) { return double(time.tv_sec) * 1000 + double(time.tv_usec) / 1000; };
    return { msSince(start), ms(usage.ru_utime) + ms(usage.ru_stime),
        pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 };
}

inline void stop(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace dotwren::bench
