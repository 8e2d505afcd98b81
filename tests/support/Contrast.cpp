/*
 * Computes the contrast ratio of two colours from their relative luminance, using sRGB channel
 * linearisation.
 */
#include "tests/support/Contrast.h"

#include <algorithm>
#include <cmath>

namespace dotwren::test {

namespace {

double linear(double channel)
{
    // Channels at or below 0.04045 use the straight segment; brighter ones use the power curve.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double relativeLuminance(const QColor& color)
{
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b)
{
    const double first = relativeLuminance(a);
    const double second = relativeLuminance(b);
    // The brighter colour goes on top, so argument order does not matter; black on white gives (1
    // + 0.05) / (0 + 0.05) = 21.
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

} // namespace dotwren::test
