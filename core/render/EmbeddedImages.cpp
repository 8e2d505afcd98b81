#include "core/render/EmbeddedImages.h"

// Poppler's own document model and content interpreter: the interpreter finds every image a page
// draws just as the renderer will, and hands over its size without the pixels being read.
#include <Gfx.h>
#include <GfxState.h>
#include <GlobalParams.h>
#include <OutputDev.h>
#include <PDFDoc.h>
#include <Page.h>
#include <Stream.h>
#include <XRef.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

// This file alone uses poppler's private API, which changes between releases: the build passes the
// installed poppler's version as major * 100 + minor (22.12 is 2212), and the differences are met here.
#ifndef DOTWREN_POPPLER_VERSION
#error "DOTWREN_POPPLER_VERSION is set by the build from the installed poppler"
#endif

namespace dotwren {

namespace {

#if DOTWREN_POPPLER_VERSION >= 2509
using PatternMatrix = const std::array<double, 6>&;
#else
using PatternMatrix = const double*;
#endif

#if DOTWREN_POPPLER_VERSION >= 2602
using SoftMaskMatrix = std::array<double, 6>&;
#else
using SoftMaskMatrix = double*;
#endif

#if DOTWREN_POPPLER_VERSION >= 2606
using SoftMaskSet = bool;
#else
using SoftMaskSet = void;
#endif

// A stream read again from its start.
void rewind(Stream* stream)
{
#if DOTWREN_POPPLER_VERSION >= 2601
    (void)stream->rewind();
#else
    // Older releases return nothing, later ones whether it worked: the reads after it tell either way.
    (void)stream->reset();
#endif
}

// The null object a memory stream over a whole file takes as its dictionary.
Object nullObject()
{
#if DOTWREN_POPPLER_VERSION >= 2505
    return Object::null();
#else
    return Object(objNull);
#endif
}

// A document over a stream poppler then owns.
std::unique_ptr<PDFDoc> documentOver(BaseStream* stream)
{
#if DOTWREN_POPPLER_VERSION >= 2602
    return std::make_unique<PDFDoc>(std::unique_ptr<BaseStream>(stream));
#else
    return std::make_unique<PDFDoc>(stream);
#endif
}

// The interpreter for a pattern's cell, inside the one drawing the page.
std::unique_ptr<Gfx> cellInterpreter(PDFDoc& doc, OutputDev* out, Dict* resources, const PDFRectangle& box,
    bool (*abort)(void*), void* abortData, Gfx* outer)
{
#if DOTWREN_POPPLER_VERSION >= 2606
    return std::make_unique<Gfx>(&doc, out, resources, box, nullptr, abort, abortData, outer);
#else
    return std::make_unique<Gfx>(&doc, out, resources, &box, nullptr, abort, abortData, outer);
#endif
}

// Patterns drawn inside patterns deeper than this are not looked into: poppler's renderer gives up
// long before that.
constexpr int maxPatternDepth = 16;

void quiet(ErrorCategory, Goffset, const char*) { }

// An output device that draws nothing and keeps the largest image size offered to it.
class ImageSizes : public OutputDev {
public:
    ImageSizes(PDFDoc& doc, std::int64_t stopAbove)
        : m_doc(doc)
        , m_stopAbove(stopAbove)
    {
    }

    std::int64_t largest() const { return m_largest; }
    // Poppler's test for giving up on a page: an image has passed the bound.
    static bool enough(void* sizes)
    {
        const auto* self = static_cast<const ImageSizes*>(sizes);
        return self->m_largest > self->m_stopAbove;
    }

    bool upsideDown() override { return true; }
    bool useDrawChar() override { return true; }
    // Type 3 glyphs are small content streams of their own, and may draw images.
    bool interpretType3Chars() override { return true; }
    // Poppler would otherwise draw each tile of a pattern in turn: one look at the cell is enough.
    bool useTilingPatternFill() override { return true; }

    // libpoppler does not export the pattern's type information, which the check of dynamic types
    // (a sanitizer's, in the tests' builds) would need.
    __attribute__((no_sanitize("vptr"))) bool tilingPatternFill(GfxState*, Gfx* gfx, Catalog*,
        GfxTilingPattern* pattern, PatternMatrix, int, int, int, int, double, double) override
    {
        if (m_patternDepth >= maxPatternDepth)
            return true;
        ++m_patternDepth;
        const auto& bbox = pattern->getBBox();
        const PDFRectangle box(bbox[0], bbox[1], bbox[2], bbox[3]);
        cellInterpreter(m_doc, this, pattern->getResDict(), box, &ImageSizes::enough, this, gfx)
            ->display(pattern->getContentStream());
        --m_patternDepth;
        return true;
    }

    void drawImageMask(GfxState*, Object*, Stream*, int width, int height, bool, bool, bool) override
    {
        offer(width, height);
    }
    SoftMaskSet setSoftMaskFromImageMask(
        GfxState*, Object*, Stream*, int width, int height, bool, bool, SoftMaskMatrix) override
    {
        offer(width, height);
#if DOTWREN_POPPLER_VERSION >= 2606
        // Set, as far as poppler knows; unsetting it draws nothing either.
        return true;
#endif
    }
    void drawImage(
        GfxState*, Object*, Stream*, int width, int height, GfxImageColorMap*, bool, const int*, bool) override
    {
        offer(width, height);
    }
    void drawMaskedImage(GfxState*, Object*, Stream*, int width, int height, GfxImageColorMap*, bool, Stream*,
        int maskWidth, int maskHeight, bool, bool) override
    {
        offer(width, height);
        offer(maskWidth, maskHeight);
    }
    void drawSoftMaskedImage(GfxState*, Object*, Stream*, int width, int height, GfxImageColorMap*, bool, Stream*,
        int maskWidth, int maskHeight, GfxImageColorMap*, bool) override
    {
        offer(width, height);
        offer(maskWidth, maskHeight);
    }

private:
    void offer(int width, int height) { m_largest = std::max(m_largest, std::int64_t(width) * height); }

    PDFDoc& m_doc;
    const std::int64_t m_stopAbove;
    std::int64_t m_largest = 0;
    int m_patternDepth = 0;
};

// The content parser's whitespace and delimiters: the bytes that end an operator's name.
bool endsAName(int c)
{
    constexpr std::string_view ends("\0\t\n\f\r ()<>[]{}/%", 16);
    return ends.find(char(c)) != std::string_view::npos;
}

// Decoded bytes the look at a document's streams may read in all: page content takes a few times its
// packed size, and a stream that unpacks to far more (which no page needs to draw) is left to the
// pages' interpretation rather than read for minutes.
std::int64_t decodingBudget(std::span<const std::uint8_t> bytes)
{
    return (std::int64_t(16) << 20) + 20 * std::int64_t(bytes.size());
}

// Whether "BI" stands between two name ends in the text, past its first byte.
bool holdsInlineImageOperator(std::string_view text)
{
    for (size_t at = text.find("BI", 1); at != std::string_view::npos; at = text.find("BI", at + 1))
        if (at + 2 < text.size() && endsAName(text[at - 1]) && endsAName(text[at + 2]))
            return true;
    return false;
}

// Whether a stream's decoded bytes may hold the operator that begins an inline image ("BI" between
// name ends), or pass what is left of the budget. The parser ends a name where a stream ends, so a
// name never runs on into the next.
bool mayBeginInlineImage(Stream* stream, std::int64_t& budget)
{
    // Each chunk is read after the last three bytes of the one before, so that an operator and the
    // bytes around it are seen whole; the stream begins and ends as after and before a space.
    constexpr size_t kept = 3;
    std::array<char, kept + 16384> window;
    const int chunk = int(window.size() - kept);
    window.fill(' ');
    rewind(stream);
    bool found = false;
    for (int count; !found && budget >= 0
         && (count = stream->doGetChars(chunk, reinterpret_cast<unsigned char*>(window.data() + kept))) > 0;) {
        budget -= count;
        found = holdsInlineImageOperator({ window.data(), kept + size_t(count) });
        std::copy_n(window.data() + count, kept, window.data());
    }
    stream->close();
    window[kept] = ' ';
    return found || budget < 0 || holdsInlineImageOperator({ window.data(), kept + 1 });
}

// A number as poppler reads an image's width or height (either spelling); 0 when there is none.
std::int64_t sideOf(Dict* dictionary, const char* name, const char* abbreviation)
{
    Object side = dictionary->lookup(name);
    if (side.isNull())
        side = dictionary->lookup(abbreviation);
    return side.isNum() ? std::int64_t(std::clamp(side.getNum(), 0.0, 2e9)) : 0;
}

// Whether a stream of the document may be, or hold, an image past the bound: it has a size past it,
// or it is not an image and may hold an inline one, as content drawn through it would.
bool mayDrawLargerThan(Object& stream, std::int64_t bound, std::int64_t& budget)
{
    Dict* dictionary = stream.getStream()->getDict();
    if (sideOf(dictionary, "Width", "W") * sideOf(dictionary, "Height", "H") > bound)
        return true;
    return !dictionary->lookup("Subtype").isName("Image") && mayBeginInlineImage(stream.getStream(), budget);
}

// Every image poppler decodes is a stream object of the document or is inline in a stream it reads
// as content. Streams alone are looked at, not what the pages draw: most documents are settled
// without interpreting a page.
bool objectsMayDrawLargerThan(PDFDoc& doc, std::int64_t bound, std::int64_t budget)
{
    XRef* xref = doc.getXRef();
    for (int number = 0; number < xref->getNumObjects(); ++number) {
        const XRefEntry* entry = xref->getEntry(number, false);
        if (!entry || entry->type == xrefEntryFree || entry->type == xrefEntryNone)
            continue;
        Object object = xref->fetch(number, entry->type == xrefEntryCompressed ? 0 : entry->gen);
        if (object.isStream() && mayDrawLargerThan(object, bound, budget))
            return true;
    }
    return false;
}

std::int64_t largestImageDrawn(PDFDoc& doc, std::int64_t stopAbove)
{
    ImageSizes sizes(doc, stopAbove);
    for (int page = 1; page <= doc.getNumPages() && !ImageSizes::enough(&sizes); ++page)
        doc.displayPage(&sizes, page, 72, 72, 0, false, true, true, &ImageSizes::enough, &sizes);
    return sizes.largest();
}

// Poppler's global state, counted, as poppler-glib holds it for each open document: while one is
// open this costs nothing. The document reads the bytes in place.
template <typename Look> auto withDocument(std::span<const std::uint8_t> bytes, Look look)
{
    const GlobalParamsIniter globals(quiet);
    const std::unique_ptr<PDFDoc> doc = documentOver(
        new MemStream(reinterpret_cast<const char*>(bytes.data()), 0, Goffset(bytes.size()), nullObject()));
    return look(*doc);
}

} // namespace

std::int64_t largestEmbeddedImage(std::span<const std::uint8_t> bytes, std::int64_t stopAbove)
{
    return withDocument(bytes, [&](PDFDoc& doc) { return doc.isOk() ? largestImageDrawn(doc, stopAbove) : 0; });
}

bool drawsImageLargerThan(std::span<const std::uint8_t> bytes, std::int64_t bound)
{
    return withDocument(bytes, [&](PDFDoc& doc) {
        return doc.isOk() && objectsMayDrawLargerThan(doc, bound, decodingBudget(bytes))
            && largestImageDrawn(doc, bound) > bound;
    });
}

} // namespace dotwren
