#pragma once

#include "app/models/AppModel.h"
#include "jobs/status/StatusCenter.h"
#include "tests/support/Screenshot.h"
#include "tests/support/SimBleTest.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

namespace dotwren::test {

// Tests of the print window's views against the real models, with the simulated printer in reach when
// a test adds it. Views are hosted in a plain top-level widget of the window's detail size.
class PrintWindowTest : public SimBleTest {
protected:
    static constexpr QSize detailSize { 740, 600 };

    void SetUp() override;
    void TearDown() override;

    // A fresh top-level widget that lays the view out over its whole area.
    QWidget& host(QWidget* view, QSize size = detailSize);

    // A PDF of label pages written into the test's folder.
    QUrl labelFile(const std::string& name, int pages);
    // Adds the files and waits until the batch has rendered them.
    void addRendered(const QList<QUrl>& urls);
    void addRendered(const std::string& name, int pages) { addRendered({ labelFile(name, pages) }); }

    // Changes the status hub and lets the model and the views take the change over.
    void changeStatus(const std::function<void(StatusCenter::Snapshot&)>& change);
    void setActivity(const Activity& activity);
    void setLastError(const std::optional<UserError>& error);
    // A printer remembered for the current printer model.
    static void rememberPrinter();

    std::unique_ptr<AppModel> model;
    BatchModel* batch = nullptr;
    std::string folder;

private:
    std::unique_ptr<QWidget> m_host;
};

} // namespace dotwren::test
