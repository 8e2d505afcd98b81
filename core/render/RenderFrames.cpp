/*
 * Builds the render child's answer frames and turns a label's bits and an error's kind back into
 * values for the reader. Each frame is its RenderFrame byte and then its fields: integers copied
 * byte for byte as they lie in memory, and texts after a 32-bit length. An error travels as an
 * index into loaderErrors or as the unprintable kind, for errorOfKind to rebuild.
 */
#include "core/render/RenderFrames.h"

#include <array>
#include <cstring>

namespace dotwren {

namespace {

// The index of each error here is its kind on the wire, so both ends rely on this order.
const std::array<const UserError*, 3> loaderErrors { &UserError::unreadable, &UserError::emptyPDF,
    &UserError::needsSetup };

template <typename Value> void append(std::vector<std::uint8_t>& frame, Value value)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
    frame.insert(frame.end(), bytes, bytes + sizeof value);
}

void appendText(std::vector<std::uint8_t>& frame, const std::string& text)
{
    // A text longer than maxFrameText is cut to its first maxFrameText bytes, so the length sent
    // never passes the bound the reader checks.
    const std::string cut = text.substr(0, maxFrameText);
    append(frame, std::uint32_t(cut.size()));
    frame.insert(frame.end(), cut.begin(), cut.end());
}

// An unprintable document's error carries its reason as the message.
constexpr std::uint8_t unprintableKind = 0xFF;

// An unprintable error is told apart by carrying unreadable's title with a message of its own and
// no recovery.
bool isUnprintable(const UserError& error)
{
    return error.title == UserError::unreadable.title && error.message != UserError::unreadable.message
        && error.recovery == Recovery::none;
}

std::vector<std::uint8_t> frameOf(RenderFrame kind) { return { std::uint8_t(kind) }; }

std::optional<std::uint8_t> loaderKind(const UserError& error)
{
    for (size_t kind = 0; kind < loaderErrors.size(); ++kind)
        if (error.title == loaderErrors[kind]->title && error.message == loaderErrors[kind]->message)
            return std::uint8_t(kind);
    return std::nullopt;
}

} // namespace

std::vector<std::uint8_t> countFrame(std::uint64_t count)
{
    std::vector<std::uint8_t> frame = frameOf(RenderFrame::count);
    append(frame, count);
    return frame;
}

std::vector<std::uint8_t> titleFrame(const std::string& title)
{
    std::vector<std::uint8_t> frame = frameOf(RenderFrame::title);
    appendText(frame, title);
    return frame;
}

// Whole bytes per row times rows: a label 10 dots wide and 3 high takes (10 + 7) / 8 = 2 bytes a
// row, 6 in all.
size_t labelBitBytes(int width, int height) { return (size_t(width) + 7) / 8 * size_t(height); }

std::vector<std::uint8_t> labelFrame(const MonoBitmap& label)
{
    std::vector<std::uint8_t> frame = frameOf(RenderFrame::label);
    append(frame, std::int32_t(label.width));
    append(frame, std::int32_t(label.height));
    const size_t header = frame.size();
    const size_t rowBytes = (size_t(label.width) + 7) / 8;
    // The resize zero-fills the bits, so only black dots (pixel 0x00) set one: dot 9 sets 0x40 in
    // the row's second byte.
    frame.resize(header + labelBitBytes(label.width, label.height));
    for (size_t y = 0; y < size_t(label.height); ++y) {
        const std::uint8_t* dots = label.pixels.data() + y * size_t(label.width);
        std::uint8_t* row = frame.data() + header + y * rowBytes;
        for (size_t x = 0; x < size_t(label.width); ++x)
            if (dots[x] == 0x00)
                row[x / 8] |= std::uint8_t(0x80 >> (x % 8));
    }
    return frame;
}

MonoBitmap labelOfBits(int width, int height, std::span<const std::uint8_t> bits)
{
    // Dots start white (0xFF), and a set bit makes one black; the span must hold
    // labelBitBytes(width, height) bytes.
    MonoBitmap label { width, height, std::vector<std::uint8_t>(size_t(width) * size_t(height), 0xFF) };
    const size_t rowBytes = (size_t(width) + 7) / 8;
    for (size_t y = 0; y < size_t(height); ++y) {
        const std::uint8_t* row = bits.data() + y * rowBytes;
        std::uint8_t* dots = label.pixels.data() + y * size_t(width);
        for (size_t x = 0; x < size_t(width); ++x)
            if (row[x / 8] & (0x80 >> (x % 8)))
                dots[x] = 0x00;
    }
    return label;
}

UserError errorOfKind(std::uint8_t kind, std::optional<std::string> details)
{
    if (kind == unprintableKind)
        return UserError::unprintable(details.value_or(""));
    // A kind past the loader errors, other than the unprintable one, is read as unreadable.
    const UserError& error = *loaderErrors[kind < loaderErrors.size() ? kind : 0];
    return details ? error.withDetails(std::move(*details)) : error;
}

std::vector<std::uint8_t> errorFrame(const UserError& error)
{
    std::vector<std::uint8_t> frame = frameOf(RenderFrame::error);
    if (isUnprintable(error)) {
        append(frame, unprintableKind);
        append(frame, std::uint8_t(1));
        appendText(frame, error.message);
        return frame;
    }
    const std::optional<std::uint8_t> kind = loaderKind(error);
    // A loader error keeps its own details, possibly none; any other goes as kind 0, unreadable,
    // with its description as details.
    const std::optional<std::string> details = kind ? error.details : std::optional(error.description());
    append(frame, kind.value_or(0));
    append(frame, std::uint8_t(details.has_value()));
    appendText(frame, details.value_or(""));
    return frame;
}

} // namespace dotwren
