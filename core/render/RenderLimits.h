#pragma once

#include "core/base/UserError.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace dotwren {

// What a document's render child may take before it is stopped and the document refused. A page
// that needs more is a file built to exhaust the machine, not a label.
struct RenderLimits {
    // The child's heap and private memory: a quarter of a small machine, four times what the largest
    // image a document may hold costs once decoded.
    std::uint64_t memoryBytes = std::uint64_t(1) << 30;
    // Processor time for opening the document, and again for each page.
    std::chrono::seconds cpuPerPage { 20 };
    // Time a document's reader may spend waiting for its child in all, whatever the child waits for.
    std::chrono::milliseconds wallPerDocument { std::chrono::minutes(10) };
};

// The error of a document whose rendering passed a limit, with what it passed, in words for the log.
UserError pastRenderLimits(const std::string& cause);

} // namespace dotwren
