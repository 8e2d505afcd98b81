/*
 * A render thread started by the constructor works through m_order and parks each finished label,
 * or the exception it threw, in m_done under its index; next() takes them back in index order. One
 * mutex and one condition variable guard m_started, m_taken, m_done and m_stopping, and every
 * change is followed by notify_all so that both sides check their conditions again.
 */
#include "core/render/LabelStream.h"

#include "core/base/UserError.h"
#include "core/render/Renderer.h"

#include <algorithm>
#include <numeric>

namespace dotwren {

namespace {

// Labels rendered before they are asked for: the next one is ready while one is being sent.
constexpr size_t labelsAhead = 2;

// Every page index from 0 up: 3 pages give {0, 1, 2}.
std::vector<size_t> allOf(const Pages& pages)
{
    std::vector<size_t> order(pages.size());
    std::iota(order.begin(), order.end(), size_t(0));
    return order;
}

// Any index at or past the page count rejects the whole list; an empty list passes and gives no
// labels.
std::vector<size_t> checked(std::vector<size_t> order, const Pages& pages)
{
    if (std::ranges::any_of(order, [&](size_t page) { return page >= pages.size(); }))
        throw UserError::unreadable;
    return order;
}

} // namespace

// m_thread is declared last, so the thread starts only after the options, pages and order it reads
// are built.
LabelStream::LabelStream(std::span<const std::uint8_t> bytes, const Options& opts)
    : m_opts(opts)
    , m_pages(loadPages(bytes))
    , m_order(allOf(m_pages))
    , m_thread([this] { work(); })
{
}

LabelStream::LabelStream(std::span<const std::uint8_t> bytes, const Options& opts, std::vector<size_t> pages)
    : m_opts(opts)
    , m_pages(loadPages(bytes))
    , m_order(checked(std::move(pages), m_pages))
    , m_thread([this] { work(); })
{
}

LabelStream::~LabelStream()
{
    {
        std::lock_guard lock(m_lock);
        // Set under the lock, so the worker cannot miss it between checking its condition and
        // waiting.
        m_stopping = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

MonoBitmap LabelStream::next()
{
    std::unique_lock lock(m_lock);
    const size_t page = m_taken;
    m_changed.wait(lock, [&] { return m_done.contains(page); });
    Outcome outcome = std::move(m_done.at(page));
    m_done.erase(page);
    ++m_taken;
    // Taking a label frees a place ahead, which wakes the worker.
    m_changed.notify_all();
    if (std::holds_alternative<std::exception_ptr>(outcome))
        std::rethrow_exception(std::get<std::exception_ptr>(outcome));
    return std::move(std::get<MonoBitmap>(outcome));
}

// With labelsAhead 2 and nothing taken, labels 0 and 1 may start; label 2 waits until next() has
// taken label 0.
bool LabelStream::mayStart() const { return m_started < m_order.size() && m_started < m_taken + labelsAhead; }

void LabelStream::work()
{
    // Canvases are kept from page to page: fresh memory for every page costs more in page faults than drawing.
    CanvasMemory memory;
    std::unique_lock lock(m_lock);
    while (true) {
        m_changed.wait(lock, [this] { return m_stopping || mayStart() || m_started == m_order.size(); });
        if (m_stopping || !mayStart())
            return;
        const size_t label = m_started++;
        // Rendering runs unlocked, so next() can take finished labels meanwhile.
        lock.unlock();
        Outcome outcome;
        try {
            outcome = renderPage(*m_pages[m_order[label]], m_opts, memory);
        } catch (...) {
            outcome = std::current_exception();
        }
        lock.lock();
        m_done.emplace(label, std::move(outcome));
        m_changed.notify_all();
    }
}

} // namespace dotwren
