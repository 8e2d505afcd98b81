/*
 * Renders every page into a binarized label on a pool of threads that share one queue of steps.
 * The constructor queues each page's trial bands, or its label bands when trimming is off. After a
 * thread performs a step, finish runs under the lock. It queues a page's label bands when its last
 * trial band is in, and the binarize step when its last label band is in. m_pending counts
 * unfinished steps, and workers leave once it reaches zero or a step has thrown.
 */
#include "core/render/DocumentRender.h"

#include "core/render/Binarize.h"
#include "core/render/Renderer.h"

#include <algorithm>
#include <system_error>
#include <thread>

namespace dotwren {

DocumentRender::DocumentRender(std::span<const std::uint8_t> bytes, const Options& opts, const Pages& pages)
    : m_bytes(bytes)
    , m_opts(opts)
    , m_pages(pages)
    , m_bands(bandsPerPage(pages.size()))
    , m_states(pages.size())
{
    for (size_t index = 0; index < pages.size(); ++index) {
        const PageSource& page = *pages[index];
        const PageSize size = page.size();
        PageState& state = m_states[index];
        // The label's size does not depend on the content, so the bitmap can be made now.
        state.layout = LabelLayout::of(page, opts, PageRect { 0, 0, size.width, size.height });
        state.bitmap = { state.layout.width, state.layout.height,
            std::vector<std::uint8_t>(size_t(state.layout.width) * state.layout.height) };
        // Every page adds its label bands plus one binarize step to the pending count, whether it
        // is trimmed or not.
        const size_t labelBands = bandsOf(state.layout.height, m_bands).size();
        m_pending += labelBands + 1;
        if (!opts.trim) {
            queueLabelBands(index);
            continue;
        }
        state.grid = TrialGrid::of(size);
        const std::vector<RowBand> trialBands = bandsOf(state.grid.height, m_bands);
        state.stepsLeft = trialBands.size();
        m_pending += trialBands.size();
        for (const RowBand& band : trialBands)
            m_ready.push_back({ index, Stage::trial, band });
    }
}

std::vector<MonoBitmap> DocumentRender::run(int threads)
{
    std::vector<std::thread> helpers;
    // The calling thread is itself a worker, so at most count minus one helpers start, and there
    // are never more threads than steps.
    const size_t count = std::min(size_t(std::max(threads, 1)), m_pending);
    for (size_t index = 1; index < count; ++index) {
        try {
            helpers.emplace_back([this] { workOnOwnPages(); });
        } catch (const std::system_error&) {
            break; // no more threads to be had: fewer hands do the same work
        }
    }
    work(m_pages);
    for (std::thread& helper : helpers)
        helper.join();
    // A failure is rethrown only after every helper has been joined, so no other thread still
    // touches this object.
    if (m_failure)
        std::rethrow_exception(m_failure);

    std::vector<MonoBitmap> labels;
    for (PageState& state : m_states)
        labels.push_back(std::move(state.bitmap));
    return labels;
}

void DocumentRender::workOnOwnPages()
{
    if (!isPDF(m_bytes)) {
        // An image is only read while drawing, so every thread can share the caller's.
        work(m_pages);
        return;
    }
    Pages pages;
    try {
        pages = loadPages(m_bytes);
    } catch (...) {
        return; // the caller's thread does the work
    }
    // When loading fails or the page count differs, this helper takes no step and the other
    // threads do the work.
    if (pages.size() == m_pages.size())
        work(pages);
}

void DocumentRender::work(const Pages& pages)
{
    CanvasMemory memory;
    std::unique_lock lock(m_lock);
    while (true) {
        m_changed.wait(lock, [this] { return !m_ready.empty() || m_pending == 0 || m_failure; });
        // The wait ends with no ready step only when nothing is pending or a step has failed.
        // While steps are in flight a thread keeps waiting, because finishing them may queue more.
        if (m_ready.empty() || m_failure)
            return;
        const Step step = m_ready.front();
        m_ready.pop_front();
        // The lock is released while drawing. Label steps of one page each draw a different band
        // of its bitmap, and binarize is queued only after all of them are done.
        lock.unlock();
        InkBounds ink;
        try {
            ink = perform(step, *pages[step.page], memory);
        } catch (...) {
            lock.lock();
            m_failure = std::current_exception();
            m_changed.notify_all();
            return;
        }
        lock.lock();
        finish(step, ink, *pages[step.page]);
        m_changed.notify_all();
    }
}

InkBounds DocumentRender::perform(const Step& step, const PageSource& page, CanvasMemory& memory)
{
    PageState& state = m_states[step.page];
    switch (step.stage) {
    case Stage::trial:
        return inkInBand(page, state.grid, step.band, memory);
    case Stage::label:
        drawLabelBand(page, state.layout, step.band, state.bitmap, memory);
        break;
    case Stage::binarize:
        binarize(state.bitmap, m_opts.threshold, m_opts.dither);
        break;
    }
    return {};
}

void DocumentRender::finish(const Step& step, const InkBounds& ink, const PageSource& page)
{
    --m_pending;
    PageState& state = m_states[step.page];
    switch (step.stage) {
    case Stage::trial:
        state.ink.merge(ink);
        if (--state.stepsLeft == 0) {
            // Only now, with every trial band merged, is the content rectangle known, so the
            // layout is recomputed from it before any label band runs.
            state.layout = LabelLayout::of(page, m_opts, contentRect(state.ink, state.grid, page.size()));
            queueLabelBands(step.page);
        }
        break;
    case Stage::label:
        if (--state.stepsLeft == 0)
            m_ready.push_front({ step.page, Stage::binarize, {} });
        break;
    case Stage::binarize:
        break;
    }
}

// A page's next steps go first, so that pages are finished in order.
void DocumentRender::queueLabelBands(size_t page)
{
    const std::vector<RowBand> bands = bandsOf(m_states[page].layout.height, m_bands);
    m_states[page].stepsLeft = bands.size();
    // Pushing from the last band to the front leaves the first band at the head. For example,
    // bands 0, 1 and 2 are pushed as 2, 1, 0.
    for (auto band = bands.rbegin(); band != bands.rend(); ++band)
        m_ready.push_front({ page, Stage::label, *band });
}

} // namespace dotwren
