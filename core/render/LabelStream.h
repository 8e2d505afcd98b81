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

// A document's labels in page order, rendered on a thread of its own a few pages ahead of the one
// taken, so that memory does not grow with the page count. Rendering starts at once, so the first
// label is usually ready by the time it is asked for. A document has one render thread: cairo draws
// glyphs under one lock for the whole process, so a second thread cost more CPU than it saved time,
// and printing waits on the link, not on rendering.
class LabelStream {
public:
    // Loads the pages on the calling thread and throws what loadPages throws; the bytes must outlive
    // the stream.
    LabelStream(std::span<const std::uint8_t> bytes, const Options& opts);
    // Only the pages with these indices from 0, in this order; throws UserError::unreadable when the
    // document has no such page.
    LabelStream(std::span<const std::uint8_t> bytes, const Options& opts, std::vector<size_t> pages);
    ~LabelStream();
    LabelStream(const LabelStream&) = delete;
    LabelStream& operator=(const LabelStream&) = delete;

    // How many labels the stream gives: one per page.
    size_t count() const { return m_order.size(); }
    // The next page's label, waiting for it when it is not ready; throws what rendering it threw.
    // Call it at most count() times.
    MonoBitmap next();

private:
    using Outcome = std::variant<MonoBitmap, std::exception_ptr>;

    void work();
    bool mayStart() const;

    const Options m_opts;
    const Pages m_pages;
    // The indices of the pages to render, in order.
    const std::vector<size_t> m_order;

    std::mutex m_lock;
    std::condition_variable m_changed;
    std::map<size_t, Outcome> m_done;
    size_t m_started = 0;
    size_t m_taken = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

} // namespace dotwren
