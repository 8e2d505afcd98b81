#include "core/render/LabelStream.h"

#include "core/render/Renderer.h"
#include "core/render/RowBand.h"

#include <algorithm>
#include <system_error>

namespace dotwren {

namespace {

// On eight cores eight threads rendered a long document slower than four: each thread pays for its
// own copy of the document and its fonts, and they wait on memory.
constexpr int usefulThreads = 4;

// Two threads render a long document in little more than half the time of one for the same CPU;
// four finished 300 pages a fifth sooner for a fifth more CPU, and 8 or 20 pages no sooner at all.
constexpr int threadsPerDocument = 2;

} // namespace

int LabelStream::defaultThreads() { return std::clamp(int(std::thread::hardware_concurrency()), 1, usefulThreads); }

size_t LabelStream::threadsFor(size_t pageCount, int threads)
{
    return std::min(size_t(std::clamp(threads, 1, threadsPerDocument)), pageCount);
}

LabelStream::LabelStream(std::span<const std::uint8_t> bytes, const Options& opts, int threads)
    : m_bytes(bytes)
    , m_opts(opts)
    , m_pages(loadPages(bytes))
    , m_bands(bandsPerPage(m_pages.size()))
    , m_ahead(std::max<size_t>(threadsFor(m_pages.size(), threads), 1) * 2)
{
    const size_t count = threadsFor(m_pages.size(), threads);
    for (size_t index = 0; index < count; ++index) {
        try {
            if (index == 0)
                m_threads.emplace_back([this] { work(m_pages); });
            else
                m_threads.emplace_back([this] { workOnOwnPages(); });
        } catch (const std::system_error&) {
            break; // no more threads to be had: fewer hands do the same work
        }
    }
    if (m_threads.empty() && !m_pages.empty())
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
}

LabelStream::~LabelStream()
{
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

MonoBitmap LabelStream::next()
{
    std::unique_lock lock(m_lock);
    const size_t page = m_taken;
    m_changed.wait(lock, [&] { return m_done.contains(page); });
    Outcome outcome = std::move(m_done.at(page));
    m_done.erase(page);
    ++m_taken;
    m_changed.notify_all();
    if (std::holds_alternative<std::exception_ptr>(outcome))
        std::rethrow_exception(std::get<std::exception_ptr>(outcome));
    return std::move(std::get<MonoBitmap>(outcome));
}

bool LabelStream::mayStart() const { return m_started < m_pages.size() && m_started < m_taken + m_ahead; }

void LabelStream::workOnOwnPages()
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
        return; // the other threads do the work
    }
    if (pages.size() == m_pages.size())
        work(pages);
}

// Poppler documents are not safe to share between threads: each thread draws from its own.
void LabelStream::work(const Pages& pages)
{
    // Canvases are kept from page to page: fresh memory for every page costs more in page faults than drawing.
    CanvasMemory memory;
    std::unique_lock lock(m_lock);
    while (true) {
        m_changed.wait(lock, [this] { return m_stopping || mayStart() || m_started == m_pages.size(); });
        if (m_stopping || !mayStart())
            return;
        const size_t page = m_started++;
        lock.unlock();
        Outcome outcome;
        try {
            outcome = renderPage(*pages[page], m_opts, m_bands, memory);
        } catch (...) {
            outcome = std::current_exception();
        }
        lock.lock();
        m_done.emplace(page, std::move(outcome));
        m_changed.notify_all();
    }
}

} // namespace dotwren
