#include "jobs/pipeline/LabelJobs.h"

#include "core/encode/Preview.h"
#include "core/encode/TsplEncoder.h"

namespace dotwren {

LabelJobs::LabelJobs(std::span<const std::uint8_t> document, const Options& opts)
    : m_document(document)
    , m_opts(opts)
    , m_stream(std::make_unique<LabelStream>(document, opts))
    , m_count(m_stream->count())
{
}

LabelJobs::LabelJobs(const std::vector<MonoBitmap>& labels, const Options& opts)
    : m_given(&labels)
    , m_opts(opts)
    , m_count(labels.size())
{
}

std::unique_ptr<LabelJobs> LabelJobs::of(const PrintContent& content, const Options& opts)
{
    if (content.kind() == PrintContent::Kind::document)
        return std::make_unique<LabelJobs>(std::span(content.bytes()), opts);
    return std::make_unique<LabelJobs>(content.bitmaps(), opts);
}

std::vector<std::uint8_t> LabelJobs::next(std::optional<bool> segmented)
{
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
    if (index == 0 && m_taken > 0) {
        m_stream.reset();
        m_stream = std::make_unique<LabelStream>(m_document, m_opts);
    }
    return m_stream->next();
}

} // namespace dotwren
