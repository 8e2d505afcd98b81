#include "tests/support/StatusSettle.h"

#include "tests/support/MainLoop.h"

#include <gtest/gtest.h>

namespace dotwren::test {

namespace {

// Counts the observer calls of the hub; registered on first use, so after the observers under test.
int& observed()
{
    static int calls = [] {
        StatusCenter::shared().observe([] { ++observed(); });
        return 0;
    }();
    return calls;
}

} // namespace

void settleStatus()
{
    const int before = observed();
    StatusCenter::shared().update([](StatusCenter::Snapshot&) {});
    EXPECT_TRUE(processUntil([&] { return observed() > before; }));
}

void updateStatus(const std::function<void(StatusCenter::Snapshot&)>& change)
{
    StatusCenter::shared().update(change);
    settleStatus();
}

} // namespace dotwren::test
