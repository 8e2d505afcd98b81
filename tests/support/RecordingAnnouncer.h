#pragma once

#include "jobs/notices/Announcer.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dotwren::test {

// An announcer with a screen reader the test switches, which records what it is asked to speak.
class RecordingAnnouncer : public Announcer {
public:
    explicit RecordingAnnouncer(bool screenReaderOn)
        : m_screenReaderOn(screenReaderOn)
    {
    }

    bool screenReaderOn() override
    {
        ++m_questions;
        std::lock_guard guard(m_lock);
        m_askedFrom.push_back(std::this_thread::get_id());
        return m_screenReaderOn;
    }

    void speak(const std::string& text) override
    {
        std::lock_guard guard(m_lock);
        m_spoken.push_back(text);
    }

    std::vector<std::string> spoken() const
    {
        std::lock_guard guard(m_lock);
        return m_spoken;
    }

    int questions() const { return m_questions; }

    // The threads the screen reader was asked about on, one per question.
    std::vector<std::thread::id> askedFrom() const
    {
        std::lock_guard guard(m_lock);
        return m_askedFrom;
    }

private:
    const bool m_screenReaderOn;
    std::atomic<int> m_questions { 0 };
    mutable std::mutex m_lock;
    std::vector<std::string> m_spoken;
    std::vector<std::thread::id> m_askedFrom;
};

} // namespace dotwren::test
