/*
 * Loads librsvg at run time and binds the six functions that drawings use, once for the process.
 */
#include "core/render/RsvgLibrary.h"

#include <dlfcn.h>

#include <optional>
#include <type_traits>

namespace dotwren {

namespace {

std::optional<RsvgLibrary> load()
{
    // Never closed: the handles it makes live as long as the process may draw.
    void* library = dlopen("librsvg-2.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    RsvgLibrary functions;
    bool found = true;
    // Casts each symbol to its member's pointer type; a single missing symbol makes the whole
    // library unusable.
    const auto bind = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        found = found && function;
    };
    bind(functions.newFromStream, "rsvg_handle_new_from_stream_sync");
    bind(functions.setDpi, "rsvg_handle_set_dpi");
    bind(functions.intrinsicSizeInPixels, "rsvg_handle_get_intrinsic_size_in_pixels");
    bind(functions.intrinsicDimensions, "rsvg_handle_get_intrinsic_dimensions");
    bind(functions.geometryForElement, "rsvg_handle_get_geometry_for_element");
    bind(functions.renderDocument, "rsvg_handle_render_document");
    if (!found)
        return std::nullopt;
    return functions;
}

} // namespace

const RsvgLibrary* RsvgLibrary::get()
{
    // A function-local static is set up once even when threads race. A failed load is remembered
    // too, so every later call returns null.
    static const std::optional<RsvgLibrary> library = load();
    return library ? &*library : nullptr;
}

} // namespace dotwren
