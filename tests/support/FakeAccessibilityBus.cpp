/*
 * Exports an org.a11y.Status object whose ScreenReaderEnabled property reads the owning
 * FakeAccessibilityBus's atomic flag and counts each read. The FakeBusObject member builds that
 * object through the factory lambda and exports all its properties.
 */
#include "tests/support/FakeAccessibilityBus.h"

namespace dotwren::test {

class AccessibilityStatus : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool ScreenReaderEnabled READ screenReaderEnabled)

public:
    explicit AccessibilityStatus(FakeAccessibilityBus& owner)
        : m_owner(owner)
    {
    }

    bool screenReaderEnabled() const
    {
        // Counted on every property read, so a test can tell whether the program asked at all.
        ++m_owner.m_queries;
        return m_owner.m_screenReaderEnabled;
    }

private:
    FakeAccessibilityBus& m_owner;
};

FakeAccessibilityBus::FakeAccessibilityBus(const std::string& busAddress, bool screenReaderEnabled)
    : m_screenReaderEnabled(screenReaderEnabled)
    , m_object(
          busAddress, "org.a11y.Bus", "/org/a11y/bus", [this] { return new AccessibilityStatus(*this); },
          QDBusConnection::ExportAllProperties)
{
}

} // namespace dotwren::test

#include "FakeAccessibilityBus.moc"
