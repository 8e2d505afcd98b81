/*
 * Builds one TSPL job per label and copy on demand. next maps its running count onto a label
 * index. nextLabel takes that label either from the given bitmaps or from the current RenderChild
 * stream. startDocument moves the stream to another document and is called again for document 0 at
 * each new copy. m_counts holds each document's label count, and next relies on their sum m_count
 * to wrap from one copy to the next.
 */
#include "jobs/pipeline/LabelJobs.h"

#include "core/encode/Preview.h"
#include "core/encode/TsplEncoder.h"

#include <numeric>

namespace dotwren {

LabelJobs::LabelJobs(std::vector<std::span<const std::uint8_t>> documents, const Options& opts)
    : m_documents(std::move(documents))
    , m_chosen(m_documents.size())
    , m_opts(opts)
{
    // Only the first document renders now; the others are opened here one at a time to count their
    // labels and closed again, so none is held while the first renders.
    for (size_t index = 1; index < m_documents.size(); ++index)
        m_counts.push_back(RenderChild::pageCount(m_documents[index]));
    // The first document's count is inserted at the front only after it starts, so m_counts stays
    // in document order.
    if (!m_documents.empty()) {
        startDocument(0);
        m_counts.insert(m_counts.begin(), m_stream->count());
    }
    m_count = std::accumulate(m_counts.begin(), m_counts.end(), size_t(0));
}

LabelJobs::LabelJobs(const std::vector<DocumentPages>& documents, const Options& opts)
    : m_opts(opts)
{
    for (const DocumentPages& document : documents) {
        m_documents.push_back(document.bytes);
        m_chosen.push_back(document.pages);
        m_counts.push_back(document.pages.size());
    }
    if (!m_documents.empty())
        startDocument(0);
    m_count = std::accumulate(m_counts.begin(), m_counts.end(), size_t(0));
}

LabelJobs::LabelJobs(const std::vector<MonoBitmap>& labels, const Options& opts)
    : m_given(&labels)
    , m_opts(opts)
    , m_count(labels.size())
{
}

std::unique_ptr<LabelJobs> LabelJobs::of(const PrintContent& content, const Options& opts)
{
    switch (content.kind()) {
    case PrintContent::Kind::document:
        return std::make_unique<LabelJobs>(std::vector { std::span(content.bytes()) }, opts);
    case PrintContent::Kind::documents:
        return std::make_unique<LabelJobs>(
            std::vector<std::span<const std::uint8_t>>(content.files().begin(), content.files().end()), opts);
    case PrintContent::Kind::pages:
        return std::make_unique<LabelJobs>(content.documentPages(), opts);
    case PrintContent::Kind::labels:
        break;
    }
    return std::make_unique<LabelJobs>(content.bitmaps(), opts);
}

std::vector<std::uint8_t> LabelJobs::next(std::optional<bool> segmented)
{
    // With 3 labels and 2 copies, m_taken 0 to 5 gives indices 0,1,2,0,1,2, and only m_taken 0 to
    // 2 counts as the first copy and writes previews.
    const size_t index = m_taken % m_count;
    const bool firstCopy = m_taken < m_count;
    const MonoBitmap label = nextLabel(index);
    ++m_taken;
    if (firstCopy && m_opts.preview)
        writePNG(label, previewPath(*m_opts.preview, index + 1, m_count));
    return tsplJob(label, m_opts, 1, segmented);
}

MonoBitmap LabelJobs::nextLabel(size_t index)
{
    if (m_given)
        return (*m_given)[index];
    // Rendering again costs less than holding every label of a long document for the next copy.
    if (index == 0 && m_taken > 0)
        startDocument(0);
    // A document none of whose pages print is passed over.
    while (m_takenOfDocument == m_counts[m_document])
        startDocument(m_document + 1);
    ++m_takenOfDocument;
    return m_stream->next();
}

void LabelJobs::startDocument(size_t document)
{
    // The old child is released before the next is made, so two render children never run at once.
    m_stream.reset();
    m_document = document;
    m_takenOfDocument = 0;
    const std::optional<std::vector<size_t>>& chosen = m_chosen[document];
    m_stream = std::make_unique<RenderChild>(m_documents[document], m_opts, chosen);
}

} // namespace dotwren
