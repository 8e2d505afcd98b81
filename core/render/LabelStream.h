#pragma once

#include "core/render/MonoBitmap.h"
#include "core/render/Pages.h"
#include "core/settings/Options.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <map>
#include <mutex>
#include <span>
#include <thread>
#include <variant>
#include <vector>

namespace dotwren {

// A document's labels in page order, rendered a few pages ahead of the one taken, so that memory
// grows with the render threads and not with the page count. Rendering starts at once, so the first
// label is usually ready by the time it is asked for.
class LabelStream {
public:
    // Loads the pages on the calling thread and throws what loadPages throws; the bytes must outlive
    // the stream. It renders on threadsFor(its pages, threads).
    LabelStream(std::span<const std::uint8_t> bytes, const Options& opts, int threads = defaultThreads());
    ~LabelStream();
    LabelStream(const LabelStream&) = delete;
    LabelStream& operator=(const LabelStream&) = delete;

    // The render threads that pay off on this machine: more only add page faults and font work.
    static int defaultThreads();
    // How many threads a document of that many pages renders on: one a page, up to the threads given
    // and at most two, past which a document costs more CPU than it gains in time.
    static size_t threadsFor(size_t pageCount, int threads = defaultThreads());

    // How many labels the document gives: one per page.
    size_t count() const { return m_pages.size(); }
    // The next page's label, waiting for it when it is not ready; throws what rendering it threw.
    // Call it at most count() times.
    MonoBitmap next();

private:
    using Outcome = std::variant<MonoBitmap, std::exception_ptr>;

    void work(const Pages& pages);
    void workOnOwnPages();
    bool mayStart() const;

    std::span<const std::uint8_t> m_bytes;
    const Options m_opts;
    const Pages m_pages;
    const int m_bands;
    const size_t m_ahead;

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<size_t, Outcome> m_done;
    size_t m_started = 0;
    size_t m_taken = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace dotwren
