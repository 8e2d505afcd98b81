/*
 * Checks that a file the batch cannot print becomes a failed tile in a LabelGrid. Each failed tile
 * carries a short detail and a reason that starts its tooltip, and a matching line goes to stderr.
 * A grid is built over the fixture's batch and reloads on filesChanged. Stderr is captured while
 * every URL is added and rendered, then each row's tile, tooltip and log line are compared. Last,
 * each look is screenshotted with the first tile's tooltip open.
 */
#include "app/window/batch/LabelGrid.h"

#include "app/window/batch/LabelGridModel.h"
#include "tests/support/MainLoop.h"
#include "tests/support/PrintWindowTest.h"
#include "tests/support/StderrCapture.h"

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>

#include <fstream>

#include <sys/stat.h>

namespace dotwren::test {
namespace {

// Qt shows tooltips in a top-level widget of class QTipLabel. This returns the visible one, or
// null when none is shown.
QWidget* shownTip()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    return nullptr;
}

// A file the batch cannot print says why in its tile's tooltip, and the log says it too.
class FailedTileTest : public PrintWindowTest {
protected:
    // Sends the viewport a ToolTip help event at a point given in viewport coordinates, as a hover
    // pause would. It returns the text shown, or an empty string when no tooltip appeared.
    QString tooltipAt(LabelGrid& grid, const QPoint& point)
    {
        QHelpEvent help(QEvent::ToolTip, point, grid.viewport()->mapToGlobal(point));
        QApplication::sendEvent(grid.viewport(), &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    // The stream is a temporary, so it is flushed and closed at the end of its statement, before
    // the URL is returned.
    QUrl written(const std::string& name, const std::string& bytes)
    {
        const std::string path = folder + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return QUrl::fromLocalFile(QString::fromStdString(path));
    }
};

TEST_F(FailedTileTest, AFailedTileSaysWhyInItsTooltipAndTheLog)
{
    struct Row {
        QUrl url;
        QString detail;
        QString tooltip;
        std::string logged;
    };
    // mkfifo makes a named pipe, a special file that the batch must refuse to open. The test stops
    // if the pipe cannot be created.
    const std::string pipe = folder + "/pipe.pdf";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const QString notADocument = "It isn’t a PDF or an image.";
    // The rows cover plain text, a damaged PDF, PostScript, the pipe and a path that was never
    // written, in that order.
    const Row rows[] = {
        { written("notes.txt", "Dear printer,\nplease print this.\n"), "Can’t print this file", notADocument,
            "Print: notes cannot be printed: Can’t print this file. " + notADocument.toStdString() },
        { written("damaged.pdf", "%PDF-1.7\nnothing a reader could use\n"), "Can’t print this file",
            "The PDF is damaged. Save or download it again.",
            "Print: damaged cannot be printed: Can’t print this file. The PDF is damaged. Save or download it "
            "again.\n" },
        { written("label.ps", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 288 432\nshowpage\n"), "Can’t print this file",
            "Dotwren prints PDFs and images: convert PostScript to PDF first (for example with ps2pdf).",
            "Print: label cannot be printed: Can’t print this file. Dotwren prints PDFs and images: convert "
            "PostScript to PDF first (for example with ps2pdf).\n" },
        { QUrl::fromLocalFile(QString::fromStdString(pipe)), "Couldn’t open this file",
            "It isn’t a document but a folder, a device or another special file.",
            "Print: cannot open " + pipe + ": It isn’t a document but a folder, a device or another special file." },
        { QUrl::fromLocalFile(QString::fromStdString(folder + "/gone.pdf")), "Couldn’t open this file",
            "The file is no longer there.",
            "Print: cannot open " + folder + "/gone.pdf: The file is no longer there." },
    };
    auto* grid = new LabelGrid(*batch);
    // The grid follows the batch's file list only through this connection.
    QObject::connect(batch, &BatchModel::filesChanged, grid, &LabelGrid::reload);
    host(grid);
    // The capture starts before the files are added, so the lines logged while rendering are
    // caught. finish() ends it and returns the text.
    StderrCapture log;
    QList<QUrl> urls;
    for (const Row& row : rows)
        urls << row.url;
    addRendered(urls);
    // Every URL, failed ones included, gets one tile in order.
    ASSERT_EQ(grid->tiles().rowCount(), int(std::size(rows)));
    const std::string logged = log.finish();
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.url.fileName().toStdString());
        const LabelTile& tile = grid->tiles().tile(i);
        EXPECT_EQ(tile.content, LabelTile::Content::failed);
        EXPECT_EQ(tile.detail, row.detail);
        // The reason must begin with the tooltip text, so the tooltip and the tile agree on the
        // cause.
        EXPECT_TRUE(tile.reason.startsWith(row.tooltip)) << tile.reason.toStdString();
        EXPECT_TRUE(tooltipAt(*grid, grid->boxRect(i).center()).startsWith(row.tooltip));
        // Hiding the tooltip lets the next row ask for a fresh one.
        QToolTip::hideText();
        EXPECT_TRUE(contains(logged, row.logged)) << logged;
    }
    // No failed file may be logged as a render of zero pages.
    EXPECT_FALSE(contains(logged, "rendered 0 page(s)")) << logged;

    // For each look, the test screenshots the grid and opens the first tile's tooltip. The tooltip
    // must be at least as wide as its size hint so the reason is not clipped. The test waits until
    // it closes before the next look.
    for (const Look look : looks) {
        useLook(look);
        const QImage gridShot = saveScreenshot(*grid->window(), "window", "failed-tiles", look);
        EXPECT_FALSE(gridShot.isNull());
        EXPECT_TRUE(tooltipAt(*grid, grid->boxRect(0).center()).startsWith(notADocument));
        QWidget* tip = shownTip();
        ASSERT_TRUE(tip);
        EXPECT_GE(tip->width(), tip->sizeHint().width()) << "the whole reason fits";
        saveScreenshot(*tip, "window", "failed-tile-tooltip", look);
        QToolTip::hideText();
        // processUntil turns the event loop until no tooltip window is visible, since hiding it
        // can finish after hideText returns.
        EXPECT_TRUE(processUntil([] { return !shownTip(); }));
    }
}

} // namespace
} // namespace dotwren::test
