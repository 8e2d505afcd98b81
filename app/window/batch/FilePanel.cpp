#include "app/window/batch/FilePanel.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

namespace dotwren {

namespace {

// The image types people print labels from, as far as this machine reads them. Listing every readable type
// made a filter so long that its box could not be drawn.
QStringList imagePatterns()
{
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    QStringList patterns;
    for (const char* suffix : { "png", "jpg", "jpeg", "gif", "bmp", "tif", "tiff", "webp" })
        if (readable.contains(suffix))
            patterns.append(QStringLiteral("*.") + QLatin1String(suffix));
    return patterns;
}

QStringList documentFilters()
{
    const QString images = imagePatterns().join(' ');
    return { QStringLiteral("PDFs and images (*.pdf %1)").arg(images), QStringLiteral("PDFs (*.pdf)"),
        QStringLiteral("Images (%1)").arg(images) };
}

} // namespace

const QString FilePanel::message
    = QStringLiteral("Choose the labels to print. You can pick several files or a folder.");

FilePanel::FilePanel(QWidget* window)
    : QFileDialog(window)
    , m_message(new QLabel(message))
{
    // The desktop's own dialogs cannot take files and folders together.
    setOption(QFileDialog::DontUseNativeDialog);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setWindowModality(Qt::WindowModal);
    setNameFilters(documentFilters());
    setLabelText(QFileDialog::Accept, QStringLiteral("Add"));
    m_message->setObjectName(QStringLiteral("panelMessage"));
    m_message->setWordWrap(true);
    addMessageOnTop();
    keepAddLabel();
    // Wide enough for the size, type and date columns beside the names, each as wide as its contents.
    resize(800, 520);
    if (auto* details = findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

void FilePanel::accept()
{
    const QList<QUrl> urls = selectedUrls();
    if (urls.isEmpty())
        return;
    m_chosen = urls;
    QDialog::accept();
}

void FilePanel::addMessageOnTop()
{
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid) {
        layout()->addWidget(m_message);
        return;
    }
    struct Cell {
        QLayoutItem* item;
        int row, column, rows, columns;
    };
    std::vector<Cell> cells;
    while (grid->count() > 0) {
        Cell cell {};
        grid->getItemPosition(0, &cell.row, &cell.column, &cell.rows, &cell.columns);
        cell.item = grid->takeAt(0);
        cells.push_back(cell);
    }
    grid->addWidget(m_message, 0, 0, 1, grid->columnCount());
    for (const Cell& cell : cells)
        grid->addItem(cell.item, cell.row + 1, cell.column, cell.rows, cell.columns);
}

void FilePanel::keepAddLabel()
{
    // The dialog names its button "Open" while a folder is selected, which here adds the folder too. These
    // connections come after the dialog's own, so they have the last word.
    auto* box = findChild<QDialogButtonBox*>();
    QPushButton* button = box ? box->button(QDialogButtonBox::Open) : nullptr;
    if (!button)
        return;
    const auto rename = [button] { button->setText(QStringLiteral("Add")); };
    for (auto* view : findChildren<QAbstractItemView*>())
        if (view->selectionModel())
            connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, button, rename);
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(name, &QLineEdit::textChanged, button, rename);
    connect(this, &QFileDialog::currentChanged, button, rename);
    connect(this, &QFileDialog::directoryEntered, button, rename);
}

} // namespace dotwren
