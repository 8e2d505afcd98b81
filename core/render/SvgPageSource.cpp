#include "core/render/SvgPageSource.h"

#include "core/base/UserError.h"
#include "core/render/RsvgLibrary.h"

#include <zlib.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

namespace dotwren {

namespace {

// Enough to pass an XML declaration, comments and a document type before the root element.
constexpr size_t sniffedBytes = 4096;

constexpr double pixelsPerInch = 96;

bool isGzip(std::span<const std::uint8_t> bytes) { return bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B; }

// The first bytes of a gzip stream's contents; fewer, or none, where it is short or damaged.
std::string inflatedHead(std::span<const std::uint8_t> bytes)
{
    std::string head(sniffedBytes, '\0');
    z_stream stream {};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK)
        return {};
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = uInt(std::min<size_t>(bytes.size(), UINT32_MAX));
    stream.next_out = reinterpret_cast<Bytef*>(head.data());
    stream.avail_out = uInt(head.size());
    inflate(&stream, Z_SYNC_FLUSH);
    head.resize(stream.total_out);
    inflateEnd(&stream);
    return head;
}

bool opensSvgElement(std::string_view text)
{
    const std::string_view bom = "\xEF\xBB\xBF";
    if (text.starts_with(bom))
        text.remove_prefix(bom.size());
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '<' && text.find("<svg") != std::string_view::npos;
}

// The drawing's size in pixels at 96 per inch: its width and height where both are absolute, else
// its view box, else how far its ink reaches from the origin.
std::optional<PageSize> drawingSize(const RsvgLibrary& rsvg, RsvgHandle* handle)
{
    PageSize size;
    if (rsvg.intrinsicSizeInPixels(handle, &size.width, &size.height) && size.width > 0 && size.height > 0)
        return size;
    gboolean hasWidth = false, hasHeight = false, hasViewBox = false;
    RsvgLength width {}, height {};
    RsvgRectangle viewBox {};
    rsvg.intrinsicDimensions(handle, &hasWidth, &width, &hasHeight, &height, &hasViewBox, &viewBox);
    if (hasViewBox && viewBox.width > 0 && viewBox.height > 0)
        return PageSize { viewBox.width, viewBox.height };
    RsvgRectangle ink {}, logical {};
    if (rsvg.geometryForElement(handle, nullptr, &ink, &logical, nullptr) && ink.x + ink.width > 0
        && ink.y + ink.height > 0)
        return PageSize { ink.x + ink.width, ink.y + ink.height };
    return std::nullopt;
}

} // namespace

bool isSvg(std::span<const std::uint8_t> bytes)
{
    if (isGzip(bytes))
        return opensSvgElement(inflatedHead(bytes));
    return opensSvgElement(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), std::min(bytes.size(), sniffedBytes)));
}

std::unique_ptr<PageSource> SvgPageSource::load(std::span<const std::uint8_t> bytes)
{
    const RsvgLibrary* rsvg = RsvgLibrary::get();
    if (!rsvg)
        throw UserError::unreadable.withDetails("SVG drawings need librsvg, which is not installed.");
    // No base file: librsvg then resolves no reference but a data: URL, so a job's drawing cannot
    // read the server's files or wait on a pipe.
    GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_data(bytes.data(), gssize(bytes.size()), nullptr));
    GError* error = nullptr;
    GObjectPtr<RsvgHandle> handle(rsvg->newFromStream(stream.get(), nullptr, RSVG_HANDLE_FLAGS_NONE, nullptr, &error));
    if (!handle) {
        const std::string cause = error && error->message ? std::string(" (") + error->message + ")" : "";
        g_clear_error(&error);
        throw UserError::unreadable.withDetails("The SVG drawing is damaged" + cause + ". Save or download it again.");
    }
    rsvg->setDpi(handle.get(), pixelsPerInch);
    const std::optional<PageSize> size = drawingSize(*rsvg, handle.get());
    if (!size)
        throw UserError::unreadable.withDetails("The SVG drawing has no size and draws nothing.");
    return std::unique_ptr<PageSource>(new SvgPageSource(std::move(handle), *size));
}

SvgPageSource::SvgPageSource(GObjectPtr<RsvgHandle> handle, PageSize size)
    : m_handle(std::move(handle))
    , m_size(size)
{
}

double SvgPageSource::dotsPerUnit() const { return 8 * 25.4 / pixelsPerInch; }

void SvgPageSource::draw(cairo_t* context) const
{
    // librsvg draws with y running down from the top left, into the viewport it is given.
    cairo_save(context);
    cairo_translate(context, 0, m_size.height);
    cairo_scale(context, 1, -1);
    const RsvgRectangle viewport { 0, 0, m_size.width, m_size.height };
    // A drawing that fails part way (past librsvg's limits) keeps what it drew.
    GError* error = nullptr;
    RsvgLibrary::get()->renderDocument(m_handle.get(), context, &viewport, &error);
    g_clear_error(&error);
    cairo_restore(context);
}

} // namespace dotwren
