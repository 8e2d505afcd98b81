/*
 * Hands out the one process-wide link, created on first use.
 */
#include "app/kit/PrintWindowLink.h"

namespace dotwren {

PrintWindowLink& printWindowLink()
{
    static PrintWindowLink link;
    return link;
}

} // namespace dotwren
