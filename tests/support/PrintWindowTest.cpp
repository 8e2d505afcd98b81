/*
 * Fixture for print window tests. SetUp builds a light-look app model and a temporary documents
 * folder on top of the simulated-printer fixture. The helpers write label PDFs there, add them to
 * the batch and wait for rendering, push changes into the shared status hub, and host a view in a
 * top-level widget. Each helper that changes state calls settle, so views catch up before the test
 * checks them.
 */
#include "tests/support/PrintWindowTest.h"
#include "tests/support/BatchRendered.h"

#include "core/base/FileBytes.h"
#include "core/settings/Settings.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/TempHome.h"

#include <QVBoxLayout>

namespace dotwren::test {

void PrintWindowTest::SetUp()
{
    SimBleTest::SetUp();
    useLook(Look::light);
    folder = makeTempDir("documents");
    model = std::make_unique<AppModel>();
    batch = &model->batch();
}

void PrintWindowTest::TearDown()
{
    // The host and its views are destroyed before the model they may refer to, and both go before
    // the base fixture tears down.
    m_host.reset();
    model.reset();
    SimBleTest::TearDown();
}

QWidget& PrintWindowTest::host(QWidget* view, QSize size)
{
    // A second call replaces the previous host, destroying it and its view.
    m_host = std::make_unique<QWidget>();
    // The layout belongs to m_host through Qt parenting, and adding the view reparents it, so
    // m_host owns the view as well.
    auto* layout = new QVBoxLayout(m_host.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    m_host->resize(size);
    m_host->show();
    settle();
    return *m_host;
}

QUrl PrintWindowTest::labelFile(const std::string& name, int pages)
{
    const std::string path = folder + "/" + name + ".pdf";
    writeFileBytes(path, labelPdf(pages));
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

void PrintWindowTest::addRendered(const QList<QUrl>& urls)
{
    batch->add(urls);
    // ASSERT_TRUE returns only from this helper, so the calling test goes on unless it checks for
    // fatal failures.
    ASSERT_TRUE(waitUntilRendered(*batch));
    settle();
}

void PrintWindowTest::changeStatus(const std::function<void(StatusCenter::Snapshot&)>& change)
{
    StatusCenter::shared().update(change);
    settle();
}

void PrintWindowTest::setActivity(const Activity& activity)
{
    changeStatus([&](StatusCenter::Snapshot& snapshot) { snapshot.activity = activity; });
}

void PrintWindowTest::setLastError(const std::optional<UserError>& error)
{
    changeStatus([&](StatusCenter::Snapshot& snapshot) {
        // An error is stamped with the current time; no error clears the last one.
        if (error)
            snapshot.lastError = StatusCenter::LastError { std::chrono::system_clock::now(), *error };
        else
            snapshot.lastError.reset();
    });
}

void PrintWindowTest::rememberPrinter()
{
    Settings::rememberPrinter(Uuid::random(), "ITPP130B-5C2E", Settings::profile());
}

} // namespace dotwren::test
