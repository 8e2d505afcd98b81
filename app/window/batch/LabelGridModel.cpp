/*
 * Turns the batch's files into the flat list of tiles the grid shows, and passes toggles and
 * removals back to the batch. entries builds a fresh list from the batch. reload compares it with
 * the current one: when the rows are the same it emits dataChanged over all of them, otherwise it
 * resets the model. Views and the accessibility layer keep per-row state only across the first.
 * TileRole hands out a pointer into m_entries that stays valid until the next reload.
 */
#include "app/window/batch/LabelGridModel.h"

#include "app/models/BatchModel.h"

#include <algorithm>

namespace dotwren {

LabelGridModel::LabelGridModel(BatchModel& batch, QObject* parent)
    : QAbstractListModel(parent)
    , m_batch(batch)
{
    reload();
}

int LabelGridModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

QVariant LabelGridModel::data(const QModelIndex& index, int role) const
{
    // Rows out of range give an empty value instead of reaching past m_entries.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const LabelTile& shown = tile(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return shown.title;
    case TileRole:
        // Points into m_entries; the next reload replaces the vector, so holders must not keep it.
        return QVariant::fromValue(&shown);
    default:
        return {};
    }
}

Qt::ItemFlags LabelGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

std::vector<LabelGridModel::Entry> LabelGridModel::entries() const
{
    const LabelSize& size = m_batch.label();
    // All tiles share the batch label's width over height: a label 62 wide and 29 high gives about
    // 2.14.
    const double aspect = size.w / size.h;
    std::vector<Entry> made;
    for (const BatchFile& file : m_batch.files()) {
        const QString name = QString::fromStdString(file.name);
        switch (file.state.kind()) {
        case BatchFile::State::Kind::rendering:
            // A rendering file is one tile with no label, detail "Preparing…" and included set.
            made.push_back({ file.id, std::nullopt,
                { LabelTile::Content::rendering, {}, aspect, name, QStringLiteral("Preparing…"), true, {} } });
            break;
        case BatchFile::State::Kind::failed:
            made.push_back({ file.id, std::nullopt,
                { LabelTile::Content::failed, {}, aspect, name, QString::fromStdString(file.state.text()), false,
                    QString::fromStdString(file.state.reason()) } });
            break;
        case BatchFile::State::Kind::ready:
            // A ready file adds one tile per label; a ready file without labels adds none.
            for (const BatchLabel& label : file.labels())
                made.push_back({ file.id, label,
                    { LabelTile::Content::image, label.image, aspect, QString::fromStdString(file.title(label)), {},
                        m_batch.isIncluded(label, file), {} } });
            break;
        }
    }
    return made;
}

// The same files and labels in the same order: only their texts and marks can have changed.
bool LabelGridModel::sameRows(const std::vector<Entry>& a, const std::vector<Entry>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].file != b[i].file || a[i].tile.content != b[i].tile.content
            || a[i].label.has_value() != b[i].label.has_value() || (a[i].label && a[i].label->id != b[i].label->id))
            return false;
    }
    return true;
}

void LabelGridModel::reload()
{
    std::vector<Entry> made = entries();
    // Recounted on each reload, so hasRendering is only as fresh as the last reload.
    m_rendering = static_cast<int>(std::count_if(made.begin(), made.end(),
        [](const Entry& entry) { return entry.tile.content == LabelTile::Content::rendering; }));
    // When the rows are the same, data is swapped in place and announced. This keeps the view's
    // current row and the cached accessible tiles.
    if (sameRows(m_entries, made)) {
        m_entries = std::move(made);
        // With no rows, index(0) would be invalid, so nothing is announced.
        if (!m_entries.empty())
            emit dataChanged(index(0), index(rowCount() - 1));
        return;
    }
    beginResetModel();
    m_entries = std::move(made);
    endResetModel();
}

LabelGridModel::TileKey LabelGridModel::key(int row) const
{
    const Entry& entry = m_entries.at(row);
    // A file's tile gets a key with no page; a label's tile gets the label's page, which a new
    // render keeps.
    return { entry.file, entry.label ? std::optional(entry.label->page) : std::nullopt };
}

int LabelGridModel::rowOf(const TileKey& wanted) const
{
    // Linear search over every row; -1 when no row carries the key.
    for (int row = 0; row < rowCount(); ++row)
        if (key(row) == wanted)
            return row;
    return -1;
}

// Both take a copy: the batch's change may rebuild the rows before the call returns.
void LabelGridModel::toggle(int row)
{
    const Entry entry = m_entries.at(row);
    // Tiles of rendering or failed files have no label, so toggling them does nothing.
    if (entry.label)
        m_batch.toggle(*entry.label, entry.file);
}

void LabelGridModel::remove(int row) { remove(key(row)); }

void LabelGridModel::remove(const TileKey& key)
{
    // A key with a page removes that page; a key without one removes the whole file.
    if (key.page)
        m_batch.remove(key.file, *key.page);
    else
        m_batch.remove(key.file);
}

} // namespace dotwren
