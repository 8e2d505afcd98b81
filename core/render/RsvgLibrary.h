#pragma once

#include <librsvg/rsvg.h>

namespace dotwren {

// The few functions of librsvg that drawings are drawn with. librsvg and what it brings (pango,
// gdk-pixbuf, libxml2) would cost every process a few milliseconds to load at its start, most of
// which print no SVG: it is loaded the first time a drawing is.
struct RsvgLibrary {
    decltype(&rsvg_handle_new_from_stream_sync) newFromStream = nullptr;
    decltype(&rsvg_handle_set_dpi) setDpi = nullptr;
    decltype(&rsvg_handle_get_intrinsic_size_in_pixels) intrinsicSizeInPixels = nullptr;
    decltype(&rsvg_handle_get_intrinsic_dimensions) intrinsicDimensions = nullptr;
    decltype(&rsvg_handle_get_geometry_for_element) geometryForElement = nullptr;
    decltype(&rsvg_handle_render_document) renderDocument = nullptr;

    // Loaded once for the process; null where librsvg cannot be loaded.
    static const RsvgLibrary* get();
};

} // namespace dotwren
