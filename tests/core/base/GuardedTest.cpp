#include "core/base/Guarded.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace dotwren {
namespace {

// Changes from several threads through with() all land: a lost update, or under the thread sanitizer a
// race, shows a slot whose lock does not cover its value.
TEST(GuardedTest, ChangesFromSeveralThreadsAllLand)
{
    Guarded<std::vector<int>> seen;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&seen, t] {
            for (int i = 0; i < 500; ++i)
                seen.with([t](std::vector<int>& values) { values.push_back(t); });
        });
    for (std::thread& thread : threads)
        thread.join();
    const std::vector<int> values = seen.get();
    ASSERT_EQ(values.size(), 2000u);
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(std::count(values.begin(), values.end(), t), 500) << t;
}

TEST(GuardedTest, WithHandsBackWhatTheFunctionReturns)
{
    const Guarded<std::string> name(std::string("Dotwren"));
    EXPECT_EQ(name.with([](const std::string& value) { return value.size(); }), 7u);
    Guarded<int> count(1);
    int& inside = count.with([](int& value) -> int& { return value; });
    EXPECT_EQ(inside, 1);
}

// The old value comes back to the caller, who releases it after the lock.
TEST(GuardedTest, ExchangeHandsBackTheOldValue)
{
    struct Step {
        std::optional<bool> put;
        std::optional<bool> before;
    };
    Guarded<std::optional<bool>> slot;
    for (const Step& step : { Step { true, std::nullopt }, Step { false, true }, Step { std::nullopt, false },
             Step { true, std::nullopt } })
        EXPECT_EQ(slot.exchange(step.put), step.before);
    EXPECT_EQ(slot.get(), true);
}

// Releasing the replaced value reads the slot again: done under the lock, that would hang.
TEST(GuardedTest, TheReplacedValueIsReleasedAfterTheLock)
{
    Guarded<std::shared_ptr<int>> slot;
    bool sawEmptySlot = false;
    slot.exchange(std::shared_ptr<int>(new int(1), [&](int* value) {
        sawEmptySlot = slot.get() == nullptr;
        delete value;
    }));
    slot.exchange(nullptr);
    EXPECT_TRUE(sawEmptySlot);
}

} // namespace
} // namespace dotwren
