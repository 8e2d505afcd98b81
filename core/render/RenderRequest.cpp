/*
 * Turns a RenderRequest into the render child's command-line arguments and back. arguments writes
 * thirteen fixed arguments and then the chosen page numbers. parse reads every fixed argument
 * before filling a request, and refuses the whole list when any one does not read. Sizes go as
 * hexadecimal floating point, so they arrive bit for bit.
 */
#include "core/render/RenderRequest.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace dotwren {

namespace {

// A task's position here is its Task value, both when written and when read back.
constexpr std::array taskNames { "count", "title", "labels" };
// The task, the limits, then the rendering options: the arguments before the chosen pages.
constexpr size_t fixedArguments = 13;
constexpr const char* noLabel = "-";
// The pages argument for all pages; any other text there means that chosen page numbers follow.
constexpr const char* allPages = "all";

// Exact in both directions: a size passes unrounded.
std::string hexNumber(double value)
{
    char text[64];
    // %a writes the double in hexadecimal, e.g. 0.5 as 0x1p-1, which strtod reads back to the same
    // value.
    std::snprintf(text, sizeof text, "%a", value);
    return text;
}

std::optional<double> number(const std::string& text)
{
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // An empty text and trailing characters are both refused, so "12mm" is no number.
    if (text.empty() || *end != '\0')
        return std::nullopt;
    return value;
}

template <typename Integer> std::optional<Integer> integer(const std::string& text)
{
    Integer value {};
    // from_chars skips no spaces and takes no plus sign, nor a minus for an unsigned type;
    // out-of-range values and trailing text are refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::optional<bool> flag(const std::string& text)
{
    // Only "0" and "1" are flags; "true" or "2" make the list no request.
    if (text == "0" || text == "1")
        return text == "1";
    return std::nullopt;
}

} // namespace

std::vector<std::string> RenderRequest::arguments() const
{
    std::vector<std::string> list {
        taskNames[size_t(task)],
        std::to_string(limits.memoryBytes),
        std::to_string(limits.cpuPerPage.count()),
        opts.label ? hexNumber(opts.label->w) : noLabel,
        opts.label ? hexNumber(opts.label->h) : noLabel,
        hexNumber(opts.fallbackLabel.w),
        hexNumber(opts.fallbackLabel.h),
        opts.trim ? "1" : "0",
        opts.autoRotate ? "1" : "0",
        std::to_string(opts.threshold),
        opts.dither ? "1" : "0",
        opts.profile.rawValue(),
        pages ? "chosen" : allPages,
    };
    if (pages)
        for (size_t page : *pages)
            list.push_back(std::to_string(page));
    return list;
}

std::optional<RenderRequest> RenderRequest::parse(const std::vector<std::string>& arguments)
{
    if (arguments.size() < fixedArguments)
        return std::nullopt;
    RenderRequest request;
    const auto task = std::find(taskNames.begin(), taskNames.end(), arguments[0]);
    const auto memory = integer<std::uint64_t>(arguments[1]);
    const auto cpu = integer<long>(arguments[2]);
    const bool labelGiven = arguments[3] != noLabel;
    // An absent label reads as an engaged 0.0, so the check below passes it; that value is never
    // stored.
    const auto labelW = labelGiven ? number(arguments[3]) : 0.0;
    const auto labelH = labelGiven ? number(arguments[4]) : 0.0;
    const auto fallbackW = number(arguments[5]);
    const auto fallbackH = number(arguments[6]);
    const auto trim = flag(arguments[7]);
    const auto autoRotate = flag(arguments[8]);
    const auto threshold = integer<int>(arguments[9]);
    const auto dither = flag(arguments[10]);
    const auto profile = PrinterProfile::fromRawValue(arguments[11]);
    // Every field is read before any is checked, and one failure refuses the whole list.
    if (task == taskNames.end() || !memory || !cpu || !labelW || !labelH || !fallbackW || !fallbackH || !trim
        || !autoRotate || !threshold || !dither || !profile)
        return std::nullopt;
    request.task = Task(task - taskNames.begin());
    request.limits.memoryBytes = *memory;
    request.limits.cpuPerPage = std::chrono::seconds(*cpu);
    if (labelGiven)
        request.opts.label = LabelSize { *labelW, *labelH };
    request.opts.fallbackLabel = LabelSize { *fallbackW, *fallbackH };
    request.opts.trim = *trim;
    request.opts.autoRotate = *autoRotate;
    request.opts.threshold = *threshold;
    request.opts.dither = *dither;
    request.opts.profile = *profile;
    if (arguments[12] == allPages)
        return arguments.size() == fixedArguments ? std::optional(request) : std::nullopt;
    // Any marker but allPages starts a list, which stays empty when no numbers follow.
    request.pages.emplace();
    for (size_t index = fixedArguments; index < arguments.size(); ++index) {
        const auto page = integer<size_t>(arguments[index]);
        if (!page)
            return std::nullopt;
        request.pages->push_back(*page);
    }
    return request;
}

} // namespace dotwren
