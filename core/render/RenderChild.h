#pragma once

#include "core/render/MonoBitmap.h"
#include "core/render/RenderLimits.h"
#include "core/settings/Options.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dotwren {

struct RenderRequest;

// A document's labels in page order, rendered by a child process of their own under hard limits
// (RenderLimits), a few labels ahead of the one taken: whatever a file does to the renderer, this
// process only sees the document refused. The child is the program dotwren-render; the document
// goes to it in memory of its own, so the caller's bytes need not outlive the constructor.
class RenderChild {
public:
    // Starts the child and waits for the count of labels; throws what loadPages throws, or the error
    // of a document past the limits. With chosen pages, only those, from 0 and in this order; a page
    // the document does not have throws UserError::unreadable.
    RenderChild(std::span<const std::uint8_t> bytes, const Options& opts,
        std::optional<std::vector<size_t>> pages = std::nullopt);
    // Stops the child at once, however far it got.
    ~RenderChild();
    RenderChild(const RenderChild&) = delete;
    RenderChild& operator=(const RenderChild&) = delete;

    // How many labels the stream gives: one per page.
    size_t count() const { return m_count; }
    // The next label, waiting for it when it is not ready; throws what rendering it threw. Call it at
    // most count() times.
    MonoBitmap next();

    // The document's page count as loadPages gives it, read in a child; throws what loadPages throws.
    static size_t pageCount(std::span<const std::uint8_t> bytes);
    // The document's PDF title as written, read in a child; empty when it has none or cannot be read.
    static std::string title(std::span<const std::uint8_t> bytes);

    // The program: dotwren-render next to the running executable, unless set (tests run from elsewhere).
    static std::string program();
    static void setProgram(const std::string& path);
    // The limits every child starts with from now on; tests make them small.
    static RenderLimits limits();
    static void setLimits(const RenderLimits& limits);

private:
    RenderChild(const RenderRequest& request, std::span<const std::uint8_t> bytes);

    void start(const RenderRequest& request, std::span<const std::uint8_t> bytes);
    // Ends the child's whole process group; stop also waits for it and closes the pipe.
    void end();
    void stop();
    // Reads exactly that many bytes within the time left; throws when the child ends or is late.
    void read(void* data, size_t size);
    template <typename Value> Value read();
    std::string readText();
    // Throws the error the child sent.
    [[noreturn]] void readError();
    // Stops the child and throws the error for how it ended.
    [[noreturn]] void failed();
    // Reads the next answer's kind; an error is thrown, any kind but the one expected ends the child.
    void expect(std::uint8_t kind);

    pid_t m_pid = -1;
    int m_answers = -1;
    RenderLimits m_limits;
    std::chrono::milliseconds m_waitLeft;
    bool m_late = false;
    size_t m_count = 0;
    size_t m_taken = 0;
};

} // namespace dotwren
