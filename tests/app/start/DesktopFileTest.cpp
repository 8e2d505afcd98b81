#include "tests/support/DesktopEntry.h"
#include "tests/support/ProgramRun.h"

#include <QImageReader>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

using namespace test;

TEST(DesktopFileTest, TheDesktopAcceptsIt)
{
    const ProgramRun run = runProgram("desktop-file-validate", { DOTWREN_DESKTOP_FILE });
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out + run.err, "");
}

// A file manager hands every chosen document to the running application through this command.
TEST(DesktopFileTest, DocumentsOpenInTheApplication) { EXPECT_EQ(desktopEntry("Exec"), "dotwren app %F"); }

// The desktop offers "Open With Dotwren" only for documents the print window can read.
TEST(DesktopFileTest, EveryTypeOfferedIsOneThePrintWindowReads)
{
    const QStringList types = desktopEntry("MimeType").split(';', Qt::SkipEmptyParts);
    ASSERT_TRUE(types.contains("application/pdf"));
    ASSERT_TRUE(types.contains("image/png"));
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    for (const QString& type : types)
        if (type != "application/pdf") {
            EXPECT_TRUE(readable.contains(type.toUtf8())) << type.toStdString();
        }
}

} // namespace
} // namespace dotwren
