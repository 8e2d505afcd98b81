/*
 * Builds the unprintable error of a document past a limit, its cause in brackets.
 */
#include "core/render/RenderLimits.h"

namespace dotwren {

UserError pastRenderLimits(const std::string& cause)
{
    return UserError::unprintable("The file is too large or too complex to print (" + cause + ").");
}

} // namespace dotwren
