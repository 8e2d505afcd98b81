#pragma once

#include "tests/support/FakeBusObject.h"

#include <atomic>
#include <string>

namespace dotwren::test {

// The XDG desktop portal's settings on a private bus, holding one setting: the appearance's
// color-scheme (0 no preference, 1 dark, 2 light). An older portal answers Read only, not ReadOne.
class FakeDesktopPortal {
public:
    enum class Version { readOne, readOnly };

    FakeDesktopPortal(const std::string& busAddress, unsigned colorScheme, Version version = Version::readOne);

    unsigned colorScheme() const { return m_colorScheme; }
    bool readOnly() const { return m_version == Version::readOnly; }
    // Stores the new scheme and sends SettingChanged, as the portal does when the user changes it.
    void change(unsigned colorScheme);

private:
    std::atomic<unsigned> m_colorScheme;
    const Version m_version;
    FakeBusObject m_object;
};

} // namespace dotwren::test
