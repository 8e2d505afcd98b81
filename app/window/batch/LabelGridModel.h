#pragma once

#include "app/models/BatchLabel.h"
#include "app/window/batch/LabelTile.h"
#include "core/base/Uuid.h"

#include <QAbstractListModel>

#include <optional>
#include <vector>

namespace dotwren {

class BatchModel;

// The batch as a flat list of tiles: one per file while it renders or after it failed, one per label once
// it is ready. Rebuilt from the batch on request; rows keep their identity while the tiles stay the same.
class LabelGridModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TileRole = Qt::UserRole + 1 };

    // What a tile stands for: its file, and the page when the file is ready. A new render of the file
    // shows the same page again under the same key.
    struct TileKey {
        Uuid file;
        std::optional<int> page;
        bool operator==(const TileKey&) const = default;
    };

    explicit LabelGridModel(BatchModel& batch, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    const LabelTile& tile(int row) const { return m_entries[row].tile; }
    // The label a ready tile shows; none for the tile of a file.
    const std::optional<BatchLabel>& label(int row) const { return m_entries[row].label; }
    bool hasRendering() const { return m_rendering > 0; }
    TileKey key(int row) const;
    // The row that shows the tile now; -1 once it is gone.
    int rowOf(const TileKey& key) const;

    // Takes the batch's current files over.
    void reload();
    void toggle(int row);
    void remove(int row);
    // Removes the page, or the whole file for the key of a file's tile, wherever its tile is now.
    void remove(const TileKey& key);

private:
    struct Entry {
        Uuid file;
        std::optional<BatchLabel> label;
        LabelTile tile;
    };

    std::vector<Entry> entries() const;
    static bool sameRows(const std::vector<Entry>& a, const std::vector<Entry>& b);

    BatchModel& m_batch;
    std::vector<Entry> m_entries;
    int m_rendering = 0;
};

} // namespace dotwren

Q_DECLARE_METATYPE(const dotwren::LabelTile*)
