/*
 * Matches a label size against the media table, comparing each side to within half a millimetre.
 */
#include "core/settings/MediaMatch.h"

#include <cmath>

namespace dotwren {

namespace {

// Example: a 0.4999 mm gap becomes round(499.9) = 500, which is not under 500, so the sizes do not
// match.
bool lessThanHalfApart(double a, double b) { return std::round(std::abs(a - b) * 1000) < 500; }

} // namespace

bool sameLabelSize(const LabelSize& a, const LabelSize& b)
{
    return lessThanHalfApart(a.w, b.w) && lessThanHalfApart(a.h, b.h);
}

const Media* matchingMedia(const LabelSize& label)
{
    for (const Media& media : labelMedia())
        if (sameLabelSize(media.mm(), label))
            return &media;
    return nullptr;
}

} // namespace dotwren
