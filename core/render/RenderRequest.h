#pragma once

#include "core/render/RenderLimits.h"
#include "core/settings/Options.h"

#include <optional>
#include <string>
#include <vector>

namespace dotwren {

// What a render child is asked to do with the document it is handed, as the arguments of its
// command line.
struct RenderRequest {
    enum class Task { count, title, labels };

    Task task = Task::labels;
    // Only the options rendering reads are passed on.
    Options opts;
    // The pages to render, from 0 and in this order; all of them when none are given.
    std::optional<std::vector<size_t>> pages;
    RenderLimits limits;

    // The arguments after the program's name.
    std::vector<std::string> arguments() const;
    // The request those arguments make; none when they are not such a list.
    static std::optional<RenderRequest> parse(const std::vector<std::string>& arguments);
};

} // namespace dotwren
