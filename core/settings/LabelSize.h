#pragma once

namespace dotwren {

// A label's size in millimetres: w across the print head, h along the feed.
struct LabelSize {
    double w = 0;
    double h = 0;

    bool operator==(const LabelSize&) const = default;
};

} // namespace dotwren
