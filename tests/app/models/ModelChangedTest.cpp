/*
 * Checks AppModel and BatchModel with their own meta-objects. For each signal the model's class
 * declares other than changed(), it emits that signal and expects changed() to follow exactly
 * once. New signals are picked up without editing the test.
 */
#include "app/models/AppModel.h"
#include "app/models/BatchModel.h"

#include <QMetaMethod>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace dotwren::test {
namespace {

// Every change signal a model declares, by name: views that follow changed() alone miss a field whose
// signal is not relayed.
std::vector<QMetaMethod> declaredChangeSignals(const QObject& model)
{
    std::vector<QMetaMethod> found;
    const QMetaObject* type = model.metaObject();
    // Starting at methodOffset skips the methods of base classes such as QObject, so destroyed()
    // and the like are not invoked.
    for (int index = type->methodOffset(); index < type->methodCount(); ++index) {
        const QMetaMethod method = type->method(index);
        if (method.methodType() == QMetaMethod::Signal && method.name() != "changed")
            found.push_back(method);
    }
    return found;
}

TEST(ModelChangedTest, EveryChangeSignalIsFollowedByChangedOnce)
{
    struct Row {
        const char* name;
        std::function<std::unique_ptr<QObject>()> make;
    };
    const Row rows[] = {
        { "AppModel", [] { return std::make_unique<AppModel>(); } },
        { "BatchModel", [] { return std::make_unique<BatchModel>(); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<QObject> model = row.make();
        const std::vector<QMetaMethod> changeSignals = declaredChangeSignals(*model);
        // With no signals found the inner loop would pass without checking anything.
        ASSERT_FALSE(changeSignals.empty());
        const QMetaMethod changed = model->metaObject()->method(model->metaObject()->indexOfSignal("changed()"));
        ASSERT_TRUE(changed.isValid());
        for (const QMetaMethod& signal : changeSignals) {
            SCOPED_TRACE(signal.methodSignature().toStdString());
            // A fresh spy for each signal starts its count at zero.
            QSignalSpy spy(model.get(), changed);
            // Invoking the signal with a direct connection emits it in this thread, so a relay
            // connected directly has fired changed() before invoke returns and no event loop is
            // needed.
            ASSERT_TRUE(signal.invoke(model.get(), Qt::DirectConnection));
            EXPECT_EQ(spy.count(), 1);
        }
    }
}

} // namespace
} // namespace dotwren::test
