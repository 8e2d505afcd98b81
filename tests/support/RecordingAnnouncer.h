#pragma once

#include "jobs/notices/Announcer.h"

#include <atomic>
#include <mutex>
#include <string>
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

private:
    const bool m_screenReaderOn;
    std::atomic<int> m_questions { 0 };
    mutable std::mutex m_lock;
    std::vector<std::string> m_spoken;
};

} // namespace dotwren::test
