#include "core/base/FileBytes.h"
#include "core/base/Uuid.h"
#include "tests/support/DemoProcess.h"
#include "tests/support/LabelPdf.h"
#include "tests/support/MainLoop.h"
#include "tests/support/TempHome.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace dotwren::test {
namespace {

// Screenshots of the real program in its demonstration modes, each in a process and on an X server of its
// own, light and dark. They stay in the screenshots folder for a person to look through.
const QString shotFolder = QStringLiteral(DOTWREN_SCREENSHOT_DIR "/program");

enum class Target { assistant, reportedWindow, menu };

struct Shot {
    QString name;
    QStringList arguments;
    Target target;
    // The window's size; any size for a menu.
    QSize size;
    // How the window's title begins; the menu has none.
    QString title;
    // Prints into a dry-run folder of its own.
    bool printsToFolder = false;
    // Where the window shows symbols that must stand out from what is behind them.
    QRect symbols {};
    // The settings the program starts with (INI text); none when empty.
    QByteArray settings {};
};

struct DemoLook {
    const char* name;
    QStringList arguments;
};

const DemoLook demoLooks[] = { { "light", {} }, { "dark", { "--demo-dark" } } };

double lightness(QRgb colour) { return QColor(colour).lightnessF(); }

QRgb commonestColour(const QImage& image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000];
    QRgb commonest = 0;
    for (auto count = counts.cbegin(); count != counts.cend(); ++count)
        if (count.value() > counts.value(commonest))
            commonest = count.key();
    return commonest;
}

// The share of pixels that differ from the background: zero for a window that drew nothing.
double drawnShare(const QImage& image)
{
    const QRgb background = commonestColour(image);
    qsizetype drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += (image.pixel(x, y) | 0xff000000) != background;
    return double(drawn) / double(image.width() * image.height());
}

// The largest difference in lightness between a pixel of the area and the area's background.
double contrast(const QImage& image, const QRect& area)
{
    const QImage part = image.copy(area);
    const double background = lightness(commonestColour(part));
    double largest = 0;
    for (int y = 0; y < part.height(); ++y)
        for (int x = 0; x < part.width(); ++x)
            largest = std::max(largest, std::abs(lightness(part.pixel(x, y)) - background));
    return largest;
}

double meanLightness(const QImage& image)
{
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += lightness(image.pixel(x, y));
    return sum / double(image.width() * image.height());
}

QString fixture(const QString& name, const std::vector<std::uint8_t>& bytes)
{
    const QString path = QDir::homePath() + "/" + name;
    writeFileBytes(path.toStdString(), bytes);
    return path;
}

// Two documents: a two-page shipping label and a packing slip of text.
QStringList fixtureFiles()
{
    return { fixture("shipping-label.pdf", labelPdf(2, "order-1234")), fixture("packing-slip.pdf", textPdf(1)) };
}

// One look of one shot: the program, its dry-run folder and what it showed.
struct DemoLookRun {
    std::unique_ptr<DemoProcess> process;
    QString folder;
    QImage image;
};

class DemoScreenshotTest : public testing::Test {
protected:
    void SetUp() override { QDir().mkpath(shotFolder); }

    // Runs every shot light and dark, a few programs at a time, and checks what each showed.
    void shoot(const std::vector<Shot>& shots)
    {
        constexpr size_t shotsAtOnce = 2;
        for (size_t first = 0; first < shots.size(); first += shotsAtOnce) {
            std::vector<std::vector<DemoLookRun>> runs;
            const size_t end = std::min(shots.size(), first + shotsAtOnce);
            for (size_t index = first; index < end; ++index)
                runs.push_back(start(shots[index]));
            for (size_t index = first; index < end; ++index)
                check(shots[index], runs[index - first]);
        }
    }

    static std::vector<DemoLookRun> start(const Shot& shot)
    {
        std::vector<DemoLookRun> runs;
        for (const DemoLook& look : demoLooks) {
            DemoLookRun run;
            QStringList arguments = shot.arguments + look.arguments;
            if (shot.printsToFolder) {
                run.folder = QString::fromStdString(makeTempDir("dry-run"));
                arguments << "--dry-run-dir" << run.folder;
            }
            const DemoProcess::Tray tray
                = shot.target == Target::menu ? DemoProcess::Tray::xembed : DemoProcess::Tray::none;
            run.process = std::make_unique<DemoProcess>(arguments, tray, shot.settings);
            runs.push_back(std::move(run));
        }
        return runs;
    }

    static QString findTarget(const Shot& shot, DemoProcess& process)
    {
        switch (shot.target) {
        case Target::assistant:
            return process.awaitWindow("Dotwren Setup");
        case Target::reportedWindow:
            return process.awaitLog("window-id ");
        case Target::menu:
            return process.awaitMenu();
        }
        return {};
    }

    static void check(const Shot& shot, std::vector<DemoLookRun>& runs)
    {
        for (size_t index = 0; index < runs.size(); ++index) {
            DemoLookRun& run = runs[index];
            const std::string where = shot.name.toStdString() + " " + demoLooks[index].name;
            ASSERT_TRUE(run.process->started()) << where;
            DemoProcess& process = *run.process;
            const QString window = findTarget(shot, process);
            ASSERT_FALSE(window.isEmpty()) << where << ": no window\n" << process.log().toStdString();
            run.image = process.settledCapture(window);
            ASSERT_FALSE(run.image.isNull()) << where;
            const QString file = QString("%1/%2-%3.png").arg(shotFolder, shot.name, demoLooks[index].name);
            EXPECT_TRUE(run.image.save(file)) << file.toStdString();
            if (shot.target == Target::menu) {
                EXPECT_TRUE(process.captureScreen().save(
                    QString("%1/%2-screen-%3.png").arg(shotFolder, shot.name, demoLooks[index].name)));
            }

            if (shot.size.isValid())
                EXPECT_EQ(run.image.size(), shot.size) << where;
            else
                EXPECT_TRUE(run.image.width() > 150 && run.image.height() > 150) << where;
            EXPECT_GT(drawnShare(run.image), 0.02) << where << ": nothing drawn";
            if (!shot.title.isEmpty()) {
                EXPECT_TRUE(QString::fromUtf8(process.x("xdotool", { "getwindowname", window })).startsWith(shot.title))
                    << where;
            }
            const double background = lightness(commonestColour(run.image));
            if (index == 0)
                EXPECT_GT(background, 0.75) << where;
            else
                EXPECT_LT(background, 0.35) << where;
            if (!shot.symbols.isNull()) {
                EXPECT_GT(contrast(run.image, shot.symbols), 0.5) << where << ": symbols hardly visible";
            }
            if (shot.printsToFolder)
                checkPrinted(run.folder, where);
        }
        EXPECT_LT(meanLightness(runs[1].image), meanLightness(runs[0].image) - 0.2) << shot.name.toStdString();
    }

    // The batch printed its three labels into the dry-run folder: the printer's commands, and a preview of
    // each label numbered as the command line numbers them.
    static void checkPrinted(const QString& folder, const std::string& where)
    {
        const auto printed = [&] {
            QFile commands(folder + "/batch.tspl");
            return commands.open(QIODevice::ReadOnly) ? commands.readAll().count("\nPRINT 1,") : 0;
        };
        EXPECT_TRUE(processUntil([&] { return printed() == 3; }, std::chrono::seconds(30)))
            << where << ": " << printed() << " labels; " << QDir(folder).entryList(QDir::Files).join(' ').toStdString();
        for (int label = 1; label <= 3; ++label)
            EXPECT_FALSE(QImage(QString("%1/batch-%2.png").arg(folder).arg(label)).isNull()) << where << " " << label;
    }
};

TEST_F(DemoScreenshotTest, AssistantSteps)
{
    std::vector<Shot> shots;
    for (const char* mode :
        { "welcome", "connect", "connect-found", "connect-failed", "labels", "add", "test", "done" })
        shots.push_back(
            { QString("wizard-") + mode, { "--demo-wizard", mode }, Target::assistant, { 560, 470 }, "Dotwren Setup" });
    shoot(shots);
}

// Settings that remember the first sample printer, which the found printers then include.
QByteArray rememberedPrinter()
{
    return QByteArray("[General]\nprinterID=") + QByteArray::fromStdString(Uuid::random().text())
        + "\nprinterName=ITPP130B_4F2A\n";
}

// The toolbar's Clear and Add Files buttons of the print pane.
const QRect toolbarButtons { 880, 0, 80, 38 };

TEST_F(DemoScreenshotTest, PrintWindowPanes)
{
    const QSize size { 960, 640 };
    shoot({
        // The remembered printer's row ends in its menu of more actions.
        { "window-printer-found", { "--demo-window", "printer-found" }, Target::reportedWindow, size, "Printer", false,
            { 900, 160, 30, 32 }, rememberedPrinter() },
        { "window-printer-failed", { "--demo-window", "printer-failed" }, Target::reportedWindow, size, "Printer" },
        { "window-settings", { "--demo-window", "settings" }, Target::reportedWindow, size, "Settings" },
        { "window-print", QStringList { "--demo-window", "print" } + fixtureFiles(), Target::reportedWindow, size,
            "Print labels", false, toolbarButtons },
    });
}

TEST_F(DemoScreenshotTest, Batches)
{
    const QSize size { 960, 640 };
    shoot({
        { "batch", QStringList { "--demo-batch", "show" } + fixtureFiles(), Target::reportedWindow, size,
            "Print labels", false, toolbarButtons },
        { "batch-print", QStringList { "--demo-batch", "print" } + fixtureFiles(), Target::reportedWindow, size,
            "Print labels", true, toolbarButtons },
    });
}

TEST_F(DemoScreenshotTest, StatusMenus)
{
    std::vector<Shot> shots;
    for (const char* mode : { "printing", "error", "ready", "notsetup" })
        shots.push_back({ QString("status-") + mode, { "--demo-status", mode, "--show-menu" }, Target::menu, {}, {} });
    shoot(shots);
}

} // namespace
} // namespace dotwren::test
