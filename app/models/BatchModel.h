#pragma once

#include "app/models/BatchFile.h"
#include "app/models/RenderQueue.h"
#include "core/base/Background.h"
#include "core/render/MonoBitmap.h"
#include "core/settings/LabelSize.h"
#include "core/settings/Options.h"
#include "core/settings/PrinterProfile.h"

#include <QList>
#include <QObject>
#include <QSize>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dotwren {

class RenderTickets;

// Hands on each label, in page order, as it is rendered.
using LabelSink = std::function<void(MonoBitmap)>;

// Turns a document's bytes into its labels one at a time, as renderDocumentBytes does.
using DocumentRenderer = std::function<void(const QByteArray&, const Options&, const LabelSink&)>;

// The batch's own renderer: each page of the bytes rendered as renderDocument does, in a render child
// under limits, one label held at a time. Throws what loadPages throws, or the error of a document past
// the limits.
void renderDocumentBytes(const QByteArray& data, const Options& opts, const LabelSink& each);

// The print window's batch: the documents dropped on it or chosen, each rendered into tile previews off the
// main thread, the pages left out or deleted, and the print of every included page as one job that renders
// them again from their files.
// Lives on the main thread; every change of a field emits its signal and then changed().
class BatchModel : public QObject {
    Q_OBJECT

public:
    // Renders with renderDocumentBytes unless given another renderer (tests pause or fail renders with it).
    explicit BatchModel(QObject* parent = nullptr, DocumentRenderer renderer = {});
    ~BatchModel() override;

    const std::vector<BatchFile>& files() const { return m_files; }
    const LabelSize& label() const { return m_label; }
    // A new size is stored, becomes the queue's default page size and re-renders every file.
    void setLabel(const LabelSize& label);
    bool photos() const { return m_photos; }
    // A change is stored and re-renders every file.
    void setPhotos(bool photos);
    int copies() const { return m_copies; }
    void setCopies(int copies);
    bool interrupted() const { return m_interrupted; }
    void setInterrupted(bool interrupted);
    // The stored failed job with this number printed on a retry: when it was the batch's own failed
    // print, the batch is no longer interrupted.
    void failedJobPrinted(std::uint64_t number);
    // While set, the batch prints whenever a render result leaves no file rendering.
    bool printWhenReady() const { return m_printWhenReady; }
    void setPrintWhenReady(bool on) { m_printWhenReady = on; }

    int labelCount() const;
    int selectedCount() const;
    bool isRendering() const;
    // The window's subtitle: none for an empty batch.
    std::optional<std::string> selectionSummary() const;

    // Files and folders (their PDFs and images, one level deep). The files show at once, as preparing, and
    // are read off the main thread one after another; each renders once read.
    void add(const QList<QUrl>& urls);
    void add(std::string name, QByteArray data);
    void addTestLabel();
    // Ids and labels may be the batch's own: they are copied before the batch changes.
    void remove(Uuid file);
    // Deletes the page (from 1) from the batch, also while its file renders again; deleting a file's last
    // page removes the file.
    void remove(Uuid file, int page);
    void toggle(const BatchLabel& label, Uuid file);
    bool isIncluded(const BatchLabel& label, const BatchFile& file) const;
    void clear();
    void syncFromSettings();
    Options renderOptions() const;
    void printLabels();

signals:
    void filesChanged();
    void labelChanged();
    void photosChanged();
    void copiesChanged();
    void interruptedChanged();
    // After any of the above.
    void changed();

private:
    void relayChanges();
    BatchFile* find(const Uuid& id);
    void changeFile(const Uuid& id, const std::function<void(BatchFile&)>& change);
    // One change signal for them all; files no longer in the batch are passed over.
    void changeFiles(const std::vector<Uuid>& ids, const std::function<void(BatchFile&)>& change);
    void append(std::string name, QByteArray data, const Options& opts);
    // Renders the files in their order; the queue hears of them all at once.
    void render(const std::vector<Uuid>& ids, const Options& opts);
    std::optional<RenderTask> renderTask(const Uuid& id, const Options& opts);
    void renderAll();
    // Reads the file on the intake lane and hands the bytes to the main thread.
    std::function<void()> readTask(const Uuid& id, const QString& path);
    void takeRead(const Uuid& id, std::optional<QByteArray> data, std::string reason);
    void printIfReady();
    // A tile's preview in pixels, as sharp as the sharpest screen shows it.
    QSize previewPixels() const;
    void takeResult(const Uuid& id, int ticket, std::vector<BatchLabel> labels, std::optional<std::string> failure,
        std::string reason);

    std::vector<BatchFile> m_files;
    // Files read since the last turn of the event loop, waiting to render.
    std::vector<Uuid> m_read;
    LabelSize m_label;
    bool m_photos;
    int m_copies = 1;
    bool m_interrupted = false;
    // The failed-job store's number for the batch's last print, when that print failed and was stored.
    std::optional<std::uint64_t> m_failedJob;
    bool m_printWhenReady = false;
    PrinterProfile m_profile;
    DocumentRenderer m_renderer;
    std::shared_ptr<RenderTickets> m_tickets;
    RenderQueue m_renderQueue;
    BackgroundLane m_intake;
};

} // namespace dotwren
