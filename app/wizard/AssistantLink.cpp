#include "app/wizard/AssistantLink.h"

namespace dotwren {

// One function-local instance, made on first call, is shared by the code that fills it and the
// code that calls it.
AssistantLink& assistantLink()
{
    static AssistantLink link;
    return link;
}

} // namespace dotwren
