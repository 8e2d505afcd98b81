#pragma once

#include "tests/support/FakeBusObject.h"

#include <atomic>
#include <string>

namespace dotwren::test {

class AccessibilityStatus;

// The accessibility bus launcher's status object on a private session bus, with ScreenReaderEnabled
// as the test sets it. It answers on a thread of its own, so that the main thread may ask it.
class FakeAccessibilityBus {
public:
    FakeAccessibilityBus(const std::string& busAddress, bool screenReaderEnabled);

    bool screenReaderEnabled() const { return m_screenReaderEnabled; }
    int queries() const { return m_queries; }

private:
    friend class AccessibilityStatus;

    std::atomic<bool> m_screenReaderEnabled;
    std::atomic<int> m_queries { 0 };
    FakeBusObject m_object;
};

} // namespace dotwren::test
