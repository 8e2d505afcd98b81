/*
 * Answers administrator prompts for a test. run marks the prompt as shown, then blocks while the
 * test holds it. After that, it returns the test's answer if one is set, or runs the command
 * through /bin/sh.
 */
#include "tests/support/SimPrivilegedRunner.h"

namespace dotwren::test {

Setup::ToolResult SimPrivilegedRunner::run(const std::string& command)
{
    std::unique_lock guard(m_lock);
    m_shown = true;
    // While holdPrompt is in force, this waits until release() clears the flag and wakes every
    // waiting prompt.
    m_answered.wait(guard, [this] { return !m_holding; });
    // Nothing clears the answer, so every later prompt returns it too.
    if (m_answer)
        return *m_answer;
    // The lock is dropped before the command runs, so the test can call promptShown or release
    // while the command runs.
    guard.unlock();
    return Setup::run("/bin/sh", { "-c", command });
}

void SimPrivilegedRunner::answerWith(int status, std::string output)
{
    std::lock_guard guard(m_lock);
    m_answer = Setup::ToolResult { status, std::move(output) };
}

void SimPrivilegedRunner::holdPrompt()
{
    std::lock_guard guard(m_lock);
    m_holding = true;
}

void SimPrivilegedRunner::release()
{
    std::lock_guard guard(m_lock);
    m_holding = false;
    m_answered.notify_all();
}

bool SimPrivilegedRunner::promptShown() const
{
    std::lock_guard guard(m_lock);
    return m_shown;
}

} // namespace dotwren::test
