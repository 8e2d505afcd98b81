/*
 * Equality for DocumentPages compares the page list and the byte contents, not the span addresses,
 * and ignores the owner.
 */
#include "jobs/base/DocumentPages.h"

#include <algorithm>

namespace dotwren {

bool DocumentPages::operator==(const DocumentPages& other) const
{
    return pages == other.pages && std::ranges::equal(bytes, other.bytes);
}

} // namespace dotwren
