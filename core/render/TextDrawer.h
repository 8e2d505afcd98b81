#pragma once

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <map>
#include <string>
#include <utility>

namespace dotwren {

// Draws single lines of text in one font family through fontconfig. A character the family's font
// lacks (the Helvetica stand-ins have no ⌘) is drawn from the font fontconfig finds for it, as
// the platform text libraries do, instead of as an empty box.
class TextDrawer {
public:
    explicit TextDrawer(std::string family);
    ~TextDrawer();
    TextDrawer(const TextDrawer&) = delete;
    TextDrawer& operator=(const TextDrawer&) = delete;

    // Draws the UTF-8 text from the current point along the baseline, as cairo_show_text does.
    void show(cairo_t* cr, const std::string& text, double size, bool bold);

private:
    // The face for a weight and a character; character 0 stands for the family's own font.
    cairo_font_face_t* face(bool bold, char32_t character);
    bool hasGlyph(bool bold, char32_t character);

    std::string m_family;
    std::map<std::pair<bool, char32_t>, cairo_font_face_t*> m_faces;
    // The characters of the family's own font, by weight.
    std::map<bool, FcCharSet*> m_characters;
};

} // namespace dotwren
