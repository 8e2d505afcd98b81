#include "app/models/BatchModel.h"

#include "app/models/FileIntake.h"
#include "app/models/LabelPreview.h"
#include "app/models/RenderTickets.h"
#include "app/window/batch/LabelTile.h"
#include "core/base/Log.h"
#include "core/base/MainQueue.h"
#include "core/base/UserError.h"
#include "core/render/Pages.h"
#include "core/render/Renderer.h"
#include "core/render/TestLabel.h"
#include "core/settings/Settings.h"
#include "jobs/base/PrintContent.h"
#include "jobs/pipeline/JobQueue.h"
#include "jobs/pipeline/JobReporting.h"
#include "jobs/status/FailedJob.h"
#include "jobs/system/Setup.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <span>
#include <utility>

namespace dotwren {

namespace {

const char* const unreadableFileText = "Couldn’t open this file";

struct RenderOutcome {
    std::vector<BatchLabel> labels;
    // The tile's text and the reason behind it, when the file cannot be printed.
    std::optional<std::string> failure;
    std::string reason;
    // What went wrong inside, for the log only.
    std::string cause;
};

RenderOutcome renderLabels(
    const DocumentRenderer& renderer, const QByteArray& data, const Options& opts, const QSize& preview)
{
    RenderOutcome outcome;
    // A file the user chose, not the printer queue's: the printer needs no setup for it.
    if (isPostScript({ reinterpret_cast<const std::uint8_t*>(data.constData()), std::size_t(data.size()) }))
        return { {}, UserError::unreadable.title, convertPostScriptFirst, {} };
    int page = 0;
    try {
        renderer(data, opts, [&](MonoBitmap bitmap) {
            ++page;
            // A page without an image is left out; the pages after it keep their numbers.
            QImage image = labelPreview(bitmap, preview);
            if (!image.isNull())
                outcome.labels.emplace_back(page, std::move(image));
        });
    } catch (const UserError& error) {
        outcome = { {}, error.title, error.details.value_or(error.message), {} };
    } catch (const std::exception& error) {
        outcome = { {}, UserError::unreadable.title,
            "It couldn’t be rendered. Try again; if it fails again, save or download the file again.", error.what() };
    } catch (...) {
        outcome = { {}, UserError::unreadable.title, UserError::unreadable.message, {} };
    }
    return outcome;
}

// Why a file could not be read; the log keeps it too.
std::string unreadableReason(const QString& path)
{
    std::string reason = intakeFailure(path);
    say("Print: cannot open " + path.toStdString() + ": " + reason);
    return reason;
}

// The file's bytes for a print, shared with the batch rather than copied.
DocumentPages documentPages(const QByteArray& data, std::vector<size_t> pages)
{
    auto owner = std::make_shared<const QByteArray>(data);
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(owner->constData()), size_t(owner->size()));
    return { std::move(owner), bytes, std::move(pages) };
}

DocumentRenderer orDocumentRenderer(DocumentRenderer renderer)
{
    if (renderer)
        return renderer;
    return renderDocumentBytes;
}

} // namespace

void renderDocumentBytes(const QByteArray& data, const Options& opts, const LabelSink& each)
{
    // The batch's threads render one document after another: each keeps its canvas memory for the next,
    // since fresh memory for every document costs more in page faults than drawing.
    thread_local CanvasMemory memory;
    const Pages pages
        = loadPages(std::span(reinterpret_cast<const std::uint8_t*>(data.constData()), size_t(data.size())));
    for (const std::unique_ptr<PageSource>& page : pages)
        each(renderPage(*page, opts, memory));
}

BatchModel::BatchModel(QObject* parent, DocumentRenderer renderer)
    : QObject(parent)
    , m_label(Settings::label())
    , m_photos(Settings::dither())
    , m_profile(Settings::profile())
    , m_renderer(orDocumentRenderer(std::move(renderer)))
    , m_tickets(std::make_shared<RenderTickets>())
    // Documents render side by side, one on each thread, which pays where a single document is drawn on
    // one. Below the main thread, so that the window stays responsive while every core renders.
    , m_renderQueue("dotwren.batch", RenderQueue::defaultThreads(), batchRenderNiceness)
    // One file after another: the disk gains nothing from reads side by side, and the order stays. Below the
    // main thread too, which takes each file over as it comes.
    , m_intake("dotwren.intake", 1, batchRenderNiceness)
{
    relayChanges();
}

BatchModel::~BatchModel()
{
    // Renders still waiting for their turn are skipped; the queue then waits only for those under way.
    m_tickets->forgetAll();
}

void BatchModel::setLabel(const LabelSize& label)
{
    const bool changed = label != m_label;
    m_label = label;
    // Stored before anyone hears of it: the assistant shows the stored size.
    if (changed) {
        Settings::setLabel(label);
        Setup::syncDefaultPageSize();
    }
    emit labelChanged();
    if (changed)
        renderAll();
}

void BatchModel::setPhotos(bool photos)
{
    const bool old = m_photos;
    m_photos = photos;
    emit photosChanged();
    if (photos == old)
        return;
    Settings::setDither(photos);
    renderAll();
}

void BatchModel::setCopies(int copies)
{
    m_copies = copies;
    emit copiesChanged();
}

void BatchModel::setInterrupted(bool interrupted)
{
    m_interrupted = interrupted;
    emit interruptedChanged();
}

void BatchModel::failedJobPrinted(std::uint64_t number)
{
    if (m_failedJob != number)
        return;
    m_failedJob.reset();
    setInterrupted(false);
}

int BatchModel::labelCount() const
{
    int count = 0;
    for (const BatchFile& file : m_files)
        count += int(file.labels().size());
    return count;
}

int BatchModel::selectedCount() const
{
    int count = 0;
    for (const BatchFile& file : m_files)
        count += int(std::count_if(file.labels().begin(), file.labels().end(),
            [&](const BatchLabel& label) { return isIncluded(label, file); }));
    return count;
}

bool BatchModel::isRendering() const
{
    return std::any_of(m_files.begin(), m_files.end(), [](const BatchFile& file) { return file.isRendering(); });
}

std::optional<std::string> BatchModel::selectionSummary() const
{
    if (m_files.empty())
        return std::nullopt;
    const int labels = labelCount();
    if (isRendering() && labels == 0)
        return "Preparing…";
    return std::to_string(selectedCount()) + " of " + std::to_string(labels) + (labels == 1 ? " page" : " pages")
        + " selected";
}

void BatchModel::add(const QList<QUrl>& urls)
{
    QStringList paths;
    for (const QUrl& url : urls)
        paths += expandLocation(url.toLocalFile());
    if (paths.isEmpty())
        return;
    std::vector<RenderTask> reads;
    for (const QString& path : paths) {
        // Shown as preparing, in the order given, while it is read.
        m_files.emplace_back(QFileInfo(path).completeBaseName().toStdString(), QByteArray());
        m_tickets->issue(m_files.back().id, m_files.back().renderID);
        reads.push_back(readTask(m_files.back().id, path));
    }
    emit filesChanged();
    m_intake.async(std::move(reads));
}

void BatchModel::add(std::string name, QByteArray data) { append(std::move(name), std::move(data), renderOptions()); }

void BatchModel::addTestLabel()
{
    const std::vector<std::string> footer = testLabelFooter(renderOptions());
    const std::vector<std::uint8_t> pdf = makeTestPDF(m_label, false, footer, m_profile);
    add("Test label", QByteArray(reinterpret_cast<const char*>(pdf.data()), qsizetype(pdf.size())));
}

void BatchModel::remove(Uuid file)
{
    const size_t removed = std::erase_if(m_files, [&](const BatchFile& candidate) { return candidate.id == file; });
    if (removed == 0)
        return;
    m_tickets->forget(file);
    emit filesChanged();
}

void BatchModel::remove(Uuid file, int page)
{
    const BatchFile* found = find(file);
    if (!found)
        return;
    const bool ready = found->state.kind() == BatchFile::State::Kind::ready;
    std::vector<BatchLabel> remaining;
    for (const BatchLabel& candidate : found->labels()) {
        if (candidate.page != page)
            remaining.push_back(candidate);
    }
    if (ready && remaining.empty()) {
        remove(file);
        return;
    }
    changeFile(file, [&](BatchFile& changed) { changed.removedPages.insert(page); });
    if (ready)
        changeFile(file, [&](BatchFile& changed) { changed.state = BatchFile::State::ready(std::move(remaining)); });
}

void BatchModel::toggle(const BatchLabel& label, Uuid file)
{
    const int page = label.page;
    changeFile(file, [&](BatchFile& changed) {
        if (!changed.skippedPages.erase(page))
            changed.skippedPages.insert(page);
    });
}

bool BatchModel::isIncluded(const BatchLabel& label, const BatchFile& file) const
{
    return !file.skippedPages.contains(label.page);
}

void BatchModel::clear()
{
    m_tickets->forgetAll();
    m_files.clear();
    emit filesChanged();
    setCopies(1);
    setInterrupted(false);
    m_printWhenReady = false;
}

void BatchModel::syncFromSettings()
{
    const LabelSize label = Settings::label();
    if (m_label != label)
        setLabel(label);
    const bool dither = Settings::dither();
    if (m_photos != dither)
        setPhotos(dither);
    const PrinterProfile profile = Settings::profile();
    if (m_profile != profile) {
        m_profile = profile;
        renderAll();
    }
}

Options BatchModel::renderOptions() const
{
    Options opts = Options::fromSettings();
    opts.label = m_label;
    opts.fallbackLabel = m_label;
    // Files added to the window are always cropped; the stored setting serves prints from other applications.
    opts.trim = true;
    opts.dither = m_photos;
    opts.profile = m_profile;
    opts.names = appOptions().names;
    return opts;
}

void BatchModel::printLabels()
{
    // The included pages of each file, rendered again from its bytes on the job queue, a few labels at a time.
    std::vector<DocumentPages> documents;
    size_t labels = 0;
    int filesWithLabels = 0;
    std::string title;
    for (const BatchFile& file : m_files) {
        if (file.labels().empty())
            continue;
        ++filesWithLabels;
        title = file.name;
        std::vector<size_t> pages;
        for (const BatchLabel& label : file.labels()) {
            if (isIncluded(label, file))
                pages.push_back(size_t(label.page - 1));
        }
        labels += pages.size();
        if (!pages.empty())
            documents.push_back(documentPages(file.data, std::move(pages)));
    }
    if (labels == 0)
        return;
    Options opts = renderOptions();
    opts.copies = m_copies;
    if (const std::optional<std::string> dryRunDir = appOptions().dryRunDir) {
        const QDir folder(QString::fromStdString(*dryRunDir));
        opts.dryRun = folder.filePath(QStringLiteral("batch.tspl")).toStdString();
        opts.preview = folder.filePath(QStringLiteral("batch.png")).toStdString();
    }
    const std::string count = std::to_string(labels);
    if (filesWithLabels != 1)
        title = count + " labels";
    say("Print: " + count + " label(s) from " + std::to_string(filesWithLabels) + " file(s), "
        + std::to_string(m_copies) + " cop" + (m_copies == 1 ? "y" : "ies"));
    setInterrupted(false);
    m_failedJob.reset();
    jobQueue().async([model = QPointer<BatchModel>(this), documents = std::move(documents), opts, title] {
        // The job queue runs one job at a time: a job stored meanwhile is this one.
        const std::optional<std::uint64_t> before = lastFailedJobNumber();
        const bool printed = runJobReporting(PrintContent::pages(documents), opts, title);
        const std::optional<std::uint64_t> after = lastFailedJobNumber();
        const std::optional<std::uint64_t> stored = after != before ? after : std::nullopt;
        runOnMain([model, printed, stored] {
            if (!model)
                return;
            model->m_failedJob = printed ? std::nullopt : stored;
            model->setInterrupted(!printed);
        });
    });
}

BatchFile* BatchModel::find(const Uuid& id)
{
    const auto found
        = std::find_if(m_files.begin(), m_files.end(), [&](const BatchFile& file) { return file.id == id; });
    return found == m_files.end() ? nullptr : &*found;
}

void BatchModel::changeFile(const Uuid& id, const std::function<void(BatchFile&)>& change)
{
    changeFiles({ id }, change);
}

void BatchModel::changeFiles(const std::vector<Uuid>& ids, const std::function<void(BatchFile&)>& change)
{
    bool changed = false;
    for (const Uuid& id : ids) {
        if (BatchFile* file = find(id)) {
            change(*file);
            changed = true;
        }
    }
    if (changed)
        emit filesChanged();
}

void BatchModel::append(std::string name, QByteArray data, const Options& opts)
{
    m_files.emplace_back(std::move(name), std::move(data));
    emit filesChanged();
    if (!m_files.empty())
        render({ m_files.back().id }, opts);
}

void BatchModel::render(const std::vector<Uuid>& ids, const Options& opts)
{
    // Each step once for all the files: a large batch is not rebuilt file by file.
    changeFiles(ids, [](BatchFile& file) { ++file.renderID; });
    std::vector<Uuid> shown;
    std::ranges::copy_if(ids, std::back_inserter(shown), [this](const Uuid& id) {
        const BatchFile* file = find(id);
        return file && !file->isRendering();
    });
    changeFiles(shown, [](BatchFile& file) { file.state = BatchFile::State::rendering(); });
    std::vector<RenderTask> tasks;
    for (const Uuid& id : ids) {
        if (std::optional<RenderTask> task = renderTask(id, opts))
            tasks.push_back(std::move(*task));
    }
    m_renderQueue.async(std::move(tasks));
}

std::optional<RenderTask> BatchModel::renderTask(const Uuid& id, const Options& opts)
{
    // Looked up again: a change signal's receiver may have changed the batch.
    const BatchFile* file = find(id);
    if (!file)
        return std::nullopt;
    const int ticket = file->renderID;
    m_tickets->issue(id, ticket);
    RenderTask task;
    // A render superseded before its turn came is not worth its time.
    task.wanted = [tickets = m_tickets, id, ticket] { return tickets->isCurrent(id, ticket); };
    task.render = [model = QPointer<BatchModel>(this), renderer = m_renderer, id, ticket, data = file->data,
                      name = file->name, opts, preview = previewPixels()]() -> std::function<void()> {
        const auto start = std::chrono::steady_clock::now();
        RenderOutcome outcome = renderLabels(renderer, data, opts, preview);
        const auto elapsed
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        if (outcome.failure)
            say("Print: " + name + " cannot be printed: " + *outcome.failure + ". " + outcome.reason
                + (outcome.cause.empty() ? "" : " [" + outcome.cause + "]"));
        else
            say("Print: rendered " + std::to_string(outcome.labels.size()) + " page(s) in "
                + std::to_string(elapsed.count()) + " ms");
        return [model, id, ticket, outcome = std::move(outcome)]() mutable {
            if (model)
                model->takeResult(
                    id, ticket, std::move(outcome.labels), std::move(outcome.failure), std::move(outcome.reason));
        };
    };
    return task;
}

QSize BatchModel::previewPixels() const
{
    const QSizeF paper = LabelTile::paper(m_label.w / m_label.h).size();
    const qreal ratio = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    return (paper * ratio).toSize().expandedTo(QSize(1, 1));
}

RenderTask BatchModel::readTask(const Uuid& id, const QString& path)
{
    RenderTask task;
    // A file removed before its turn is not read.
    task.wanted = [tickets = m_tickets, id] { return tickets->isCurrent(id, 0); };
    task.render = [model = QPointer<BatchModel>(this), id, path]() -> std::function<void()> {
        std::optional<QByteArray> data = readIntakeFile(path);
        std::string reason = data ? std::string() : unreadableReason(path);
        return [model, id, data = std::move(data), reason = std::move(reason)]() mutable {
            if (model)
                model->takeRead(id, std::move(data), std::move(reason));
        };
    };
    return task;
}

void BatchModel::takeRead(const Uuid& id, std::optional<QByteArray> data, std::string reason)
{
    if (!find(id))
        return;
    if (!data) {
        changeFile(id, [&](BatchFile& changed) {
            changed.state = BatchFile::State::failed(unreadableFileText, std::move(reason));
        });
        printIfReady();
        return;
    }
    // The files read in one turn of the event loop start rendering together in the next: a large folder
    // would otherwise rebuild the batch and read the settings file by file.
    find(id)->data = std::move(*data);
    if (m_read.empty())
        runOnMain([model = QPointer<BatchModel>(this)] {
            if (model)
                model->render(std::exchange(model->m_read, {}), model->renderOptions());
        });
    m_read.push_back(id);
}

void BatchModel::renderAll()
{
    std::vector<Uuid> ids;
    for (const BatchFile& file : m_files) {
        if (!file.data.isEmpty())
            ids.push_back(file.id);
    }
    render(ids, renderOptions());
}

void BatchModel::takeResult(
    const Uuid& id, int ticket, std::vector<BatchLabel> labels, std::optional<std::string> failure, std::string reason)
{
    const BatchFile* file = find(id);
    if (!file || file->renderID != ticket)
        return;
    const bool allDeleted = !labels.empty() && std::ranges::all_of(labels, [&](const BatchLabel& label) {
        return file->removedPages.contains(label.page);
    });
    if (allDeleted) {
        // Its last pages were deleted while it rendered again.
        remove(id);
        printIfReady();
        return;
    }
    // One change for the whole result, so that a large batch is rebuilt once a file.
    changeFile(id, [&](BatchFile& changed) {
        if (failure) {
            changed.state = BatchFile::State::failed(std::move(*failure), std::move(reason));
            return;
        }
        changed.pageCount = int(labels.size());
        std::erase_if(labels, [&](const BatchLabel& label) { return changed.removedPages.contains(label.page); });
        changed.state = BatchFile::State::ready(std::move(labels));
    });
    printIfReady();
}

void BatchModel::printIfReady()
{
    if (m_printWhenReady && !isRendering())
        printLabels();
}

void BatchModel::relayChanges()
{
    for (const auto signal : { &BatchModel::filesChanged, &BatchModel::labelChanged, &BatchModel::photosChanged,
             &BatchModel::copiesChanged, &BatchModel::interruptedChanged })
        connect(this, signal, this, &BatchModel::changed);
}

} // namespace dotwren
