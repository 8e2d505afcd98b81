/*
 * Draws text through cairo, choosing for each character between the family's own font and a
 * fontconfig face that has its glyph. show decodes the UTF-8 into code points and asks hasGlyph
 * whether the family's font for that weight covers each one. It then groups neighbouring
 * characters that need the same face into runs, each drawn with the face from face(). The
 * character sets and faces are cached per drawer and released in the destructor, so a drawer
 * reused for many lines matches each font once.
 */
#include "core/render/TextDrawer.h"

#include <QString>

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

namespace dotwren {

namespace {

// fontconfig's best font for the family and weight; with a character, one that has its glyph,
// since fontconfig ranks covering the character above the family.
FcPattern* matchFont(const std::string& family, bool bold, char32_t character)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
    // A zero character asks only for the family; hasGlyph relies on this to get the family's own
    // font and its coverage.
    if (character != 0) {
        FcCharSet* characters = FcCharSetCreate();
        FcCharSetAddChar(characters, character);
        FcPatternAddCharSet(pattern, FC_CHARSET, characters);
        // The pattern keeps its own copy of the set, so the local one is released at once.
        FcCharSetDestroy(characters);
    }
    // The configuration and default substitutions fill in what the pattern leaves open, such as
    // size and style, before matching against the current configuration.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // The match is a new pattern the caller must destroy; it is null when fontconfig has nothing
    // at all.
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    return match;
}

} // namespace

TextDrawer::TextDrawer(std::string family)
    : m_family(std::move(family))
{
}

TextDrawer::~TextDrawer()
{
    for (const auto& [key, face] : m_faces)
        cairo_font_face_destroy(face);
    for (const auto& [bold, characters] : m_characters)
        if (characters)
            FcCharSetDestroy(characters);
}

cairo_font_face_t* TextDrawer::face(bool bold, char32_t character)
{
    // Faces are cached by weight and character, so the same pointer comes back on every call; the
    // drawer owns it and the caller must not destroy it.
    const auto key = std::make_pair(bold, character);
    if (const auto found = m_faces.find(key); found != m_faces.end())
        return found->second;
    FcPattern* match = matchFont(m_family, bold, character);
    cairo_font_face_t* face = nullptr;
    if (match) {
        // cairo keeps its own reference to the pattern, so the match can be released here.
        face = cairo_ft_font_face_create_for_pattern(match);
        FcPatternDestroy(match);
    } else {
        // No font configuration at all: cairo's own selection still draws something.
        face = cairo_toy_font_face_create(
            m_family.c_str(), CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    }
    m_faces.emplace(key, face);
    return face;
}

bool TextDrawer::hasGlyph(bool bold, char32_t character)
{
    auto found = m_characters.find(bold);
    // The first query for a weight matches the family once; a null entry is cached when there is
    // no match or no character set, so the lookup is not repeated.
    if (found == m_characters.end()) {
        FcCharSet* characters = nullptr;
        if (FcPattern* match = matchFont(m_family, bold, 0)) {
            FcCharSet* own = nullptr;
            if (FcPatternGetCharSet(match, FC_CHARSET, 0, &own) == FcResultMatch)
                characters = FcCharSetCopy(own);
            FcPatternDestroy(match);
        }
        found = m_characters.emplace(bold, characters).first;
    }
    // Without a character set nothing is known to be missing.
    return !found->second || FcCharSetHasChar(found->second, character);
}

void TextDrawer::show(cairo_t* cr, const std::string& text, double size, bool bold)
{
    cairo_set_font_size(cr, size);
    // Runs of characters that share a face are drawn together; each run starts where the last ended.
    std::u32string run;
    char32_t runFace = 0;
    const auto flush = [&] {
        if (run.empty())
            return;
        cairo_set_font_face(cr, face(bold, runFace));
        // The run is turned back into UTF-8 because cairo_show_text takes UTF-8.
        cairo_show_text(cr, QString::fromUcs4(run.data(), static_cast<qsizetype>(run.size())).toStdString().c_str());
        run.clear();
    };
    for (const char32_t character : QString::fromStdString(text).toStdU32String()) {
        // Zero selects the family's own face; a missing character keys a fallback face of its own.
        // For "A⌘B" where the family lacks ⌘, the runs are "A", "⌘" and "B", drawn by three calls
        // that each continue from the last one's end point.
        const char32_t wanted = hasGlyph(bold, character) ? 0 : character;
        if (wanted != runFace)
            flush();
        runFace = wanted;
        run += character;
    }
    flush();
}

} // namespace dotwren
