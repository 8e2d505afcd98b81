#pragma once

#include "core/base/UserError.h"
#include "core/render/MonoBitmap.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dotwren {

// The render child's answers on its pipe: a kind byte, then the kind's fields, integers in the
// machine's own order (both ends are the same build). A count comes first, then one label per page;
// an error ends the stream. A label goes as bits, one per dot and rows padded to whole bytes: an
// eighth of the bytes to copy, and more labels fit in the pipe ahead of the reader.
enum class RenderFrame : std::uint8_t { count = 'C', title = 'T', label = 'L', error = 'E' };

// The longest text an answer may carry; a longer one is no answer of the child's.
inline constexpr std::uint32_t maxFrameText = 1 << 16;
// The most dots a label may have: a label of 110 mm by 10 metres, far beyond any roll.
inline constexpr std::int64_t maxFrameDots = std::int64_t(1) << 30;

std::vector<std::uint8_t> countFrame(std::uint64_t count);
std::vector<std::uint8_t> titleFrame(const std::string& title);
std::vector<std::uint8_t> labelFrame(const MonoBitmap& label);
std::vector<std::uint8_t> errorFrame(const UserError& error);

// The bytes of a label's bits, rows padded to whole bytes.
size_t labelBitBytes(int width, int height);
// The label those bits make; every dot 0x00 or 0xFF.
MonoBitmap labelOfBits(int width, int height, std::span<const std::uint8_t> bits);

// The errors loading a document throws travel as their index, the details as text, and a document
// that cannot be printed as its reason; any other error arrives as unreadable with its description as
// the details.
UserError errorOfKind(std::uint8_t kind, std::optional<std::string> details);

} // namespace dotwren
