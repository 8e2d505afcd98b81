#pragma once

#include "core/render/MonoBitmap.h"
#include "core/render/RenderChild.h"
#include "core/settings/Options.h"
#include "jobs/base/PrintContent.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace dotwren {

// The printer jobs of one print, built one at a time in the order they are sent: one per label and
// copy, every label of a copy before the next copy. Documents are rendered while their jobs are taken,
// a few labels ahead, one document after another, each in a render child, and rendered again for each
// further copy: only a few labels are held at once.
class LabelJobs {
public:
    // Starts rendering the first document at once; throws what loadPages throws for any of them, or the
    // error of one past the render limits, so that a file that cannot be read fails before anything is
    // sent. The bytes must outlive the jobs.
    LabelJobs(std::vector<std::span<const std::uint8_t>> documents, const Options& opts);
    // Only the chosen pages of each document, in their order: documents that printed before, so only the
    // first is loaded now; a page a document does not have throws UserError::unreadable in its turn.
    LabelJobs(const std::vector<DocumentPages>& documents, const Options& opts);
    // Labels already rendered, used as they are; they must outlive the jobs.
    LabelJobs(const std::vector<MonoBitmap>& labels, const Options& opts);
    static std::unique_ptr<LabelJobs> of(const PrintContent& content, const Options& opts);

    // The labels of one copy.
    size_t labels() const { return m_count; }
    // The jobs of all copies.
    size_t total() const { return m_count * size_t(std::max(m_opts.copies, 1)); }

    // The next job, for the segmentation the printer asked for (see tsplJob). On the first copy it
    // writes the label's preview when opts.preview asks for one. Throws what rendering the label
    // throws, or the preview's Failure. Call it at most total() times.
    std::vector<std::uint8_t> next(std::optional<bool> segmented);

private:
    MonoBitmap nextLabel(size_t index);
    void startDocument(size_t document);

    std::vector<std::span<const std::uint8_t>> m_documents;
    // The pages each document prints; none for all of them.
    std::vector<std::optional<std::vector<size_t>>> m_chosen;
    std::vector<size_t> m_counts; // labels of each document
    const std::vector<MonoBitmap>* m_given = nullptr;
    const Options m_opts;
    std::unique_ptr<RenderChild> m_stream;
    size_t m_document = 0; // the one being rendered
    size_t m_takenOfDocument = 0;
    size_t m_count = 0;
    size_t m_taken = 0;
};

} // namespace dotwren
