/*
 * Tests loadDroppedFiles. A drop with no local file URLs returns false and never calls back, even
 * after events are processed. A drop with local files returns true and calls back once, later from
 * the event loop, with only the local URLs in drop order.
 */
#include "app/models/DroppedFiles.h"

#include "tests/support/MainLoop.h"

#include <QMimeData>

#include <gtest/gtest.h>

namespace dotwren::test {
namespace {

TEST(DroppedFilesTest, ADropWithoutLocalFilesIsRefusedAndNeverCallsBack)
{
    QMimeData text;
    text.setText(QStringLiteral("/tmp/a.pdf"));
    QMimeData web;
    web.setUrls({ QUrl(QStringLiteral("https://example.com/a.pdf")) });
    // Plain text that looks like a path and a web URL both count as having no local file.
    for (const QMimeData* drop : { &text, &web }) {
        int calls = 0;
        EXPECT_FALSE(loadDroppedFiles(*drop, [&calls](const QList<QUrl>&) { ++calls; }));
        processFor(std::chrono::milliseconds(20));
        EXPECT_EQ(calls, 0);
    }
}

TEST(DroppedFilesTest, LocalFilesArriveOnceLaterInDropOrder)
{
    const QUrl first = QUrl::fromLocalFile(QStringLiteral("/tmp/first.pdf"));
    const QUrl third = QUrl::fromLocalFile(QStringLiteral("/tmp/third.png"));
    QMimeData drop;
    drop.setUrls({ first, QUrl(QStringLiteral("https://example.com/second.pdf")), third });
    std::vector<QList<QUrl>> calls;
    EXPECT_TRUE(loadDroppedFiles(drop, [&calls](const QList<QUrl>& urls) { calls.push_back(urls); }));
    // The callback is deferred, so nothing has arrived until the event loop runs; then the web URL
    // between the two is dropped.
    EXPECT_TRUE(calls.empty()) << "never inside the call";
    processFor(std::chrono::milliseconds(20));
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (QList<QUrl> { first, third }));
}

} // namespace
} // namespace dotwren::test
