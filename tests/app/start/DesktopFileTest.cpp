#include "tests/support/ProgramRun.h"

#include <QFile>
#include <QImageReader>

#include <gtest/gtest.h>

namespace dotwren {
namespace {

using namespace test;

QString entry(const QString& key)
{
    QFile file(DOTWREN_DESKTOP_FILE);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n'))
        if (line.startsWith(key + "="))
            return line.mid(key.size() + 1);
    return {};
}

TEST(DesktopFileTest, TheDesktopAcceptsIt)
{
    const ProgramRun run = runProgram("desktop-file-validate", { DOTWREN_DESKTOP_FILE });
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out + run.err, "");
}

// A file manager hands every chosen document to the running application through this command.
TEST(DesktopFileTest, DocumentsOpenInTheApplication) { EXPECT_EQ(entry("Exec"), "dotwren app %F"); }

// The desktop offers "Open With Dotwren" only for documents the print window can read.
TEST(DesktopFileTest, EveryTypeOfferedIsOneThePrintWindowReads)
{
    const QStringList types = entry("MimeType").split(';', Qt::SkipEmptyParts);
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
