#pragma once

#include "jobs/system/PrivilegedRunner.h"

#include <condition_variable>
#include <mutex>
#include <optional>

namespace dotwren::test {

// An administrator prompt that the test answers: it runs the command with /bin/sh as the user
// confirmed it, answers with a status of its own (126: the prompt was dismissed), or stays up until
// the test answers it.
class SimPrivilegedRunner : public PrivilegedRunner {
public:
    Setup::ToolResult run(const std::string& command) override;
    bool asksForPassword() const override { return true; }

    // The next prompts end with this status and output instead of running the command.
    void answerWith(int status, std::string output);
    // The next prompts stay up until release().
    void holdPrompt();
    void release();

    bool promptShown() const;

private:
    mutable std::mutex m_lock;
    std::condition_variable m_answered;
    std::optional<Setup::ToolResult> m_answer;
    bool m_holding = false;
    bool m_shown = false;
};

} // namespace dotwren::test
