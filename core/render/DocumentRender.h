#pragma once

#include "core/render/ContentBounds.h"
#include "core/render/LabelLayout.h"
#include "core/render/MonoBitmap.h"
#include "core/render/Pages.h"
#include "core/settings/Options.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <span>
#include <vector>

namespace dotwren {

// Renders a document's pages on several threads: every band of every page's trial rendering and
// label is a step of its own, taken by whichever thread is free. The bands are those that
// renderPage draws one after another for a page of this document, so the bytes are the same.
// Poppler documents are not safe to share between threads: each thread opens its own.
class DocumentRender {
public:
    // The pages were loaded from the bytes on the calling thread.
    DocumentRender(std::span<const std::uint8_t> bytes, const Options& opts, const Pages& pages);

    std::vector<MonoBitmap> run(int threads);

private:
    enum class Stage { trial, label, binarize };
    struct Step {
        size_t page;
        Stage stage;
        RowBand band;
    };
    struct PageState {
        TrialGrid grid;
        InkBounds ink;
        LabelLayout layout;
        MonoBitmap bitmap;
        size_t stepsLeft = 0;
    };

    void work(const Pages& pages);
    void workOnOwnPages();
    InkBounds perform(const Step& step, const PageSource& page, CanvasMemory& memory);
    void finish(const Step& step, const InkBounds& ink, const PageSource& page);
    void queueLabelBands(size_t page);

    std::span<const std::uint8_t> m_bytes;
    const Options& m_opts;
    const Pages& m_pages;
    const int m_bands;
    std::vector<PageState> m_states;

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::deque<Step> m_ready;
    size_t m_pending = 0;
    std::exception_ptr m_failure;
};

} // namespace dotwren
