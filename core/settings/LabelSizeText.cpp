/*
 * Converts label sizes between typed text and millimetres and gives the locale's default size.
 * parseSize normalises the text, removes a unit suffix, splits it at 'x' and reads both sides with
 * readDecimal. sizeName writes the size back out with num.
 */
#include "core/settings/LabelSizeText.h"

#include "core/base/Log.h"
#include "core/base/NumberText.h"

#include <QLocale>

#include <cctype>
#include <cmath>
#include <vector>

namespace dotwren {

namespace {

bool endsWith(const std::string& text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Empty pieces are dropped, so "100xx150" parses like "100x150", while "x150" gives one piece and
// fails.
std::vector<std::string> splitAtX(const std::string& text)
{
    std::vector<std::string> pieces;
    std::string piece;
    for (char c : text) {
        if (c == 'x') {
            if (!piece.empty())
                pieces.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty())
        pieces.push_back(piece);
    return pieces;
}

} // namespace

std::optional<LabelSize> parseSize(std::string_view input)
{
    // Only spaces are removed and letters lowercased: "4 x 6 In" becomes "4x6in".
    std::string text;
    for (char c : input)
        if (c != ' ')
            text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));

    // Without a unit the numbers are millimetres; "in" scales them, so 4x6in gives 101.6 x 152.4
    // mm.
    double factor = 1;
    if (endsWith(text, "in")) {
        text.resize(text.size() - 2);
        factor = 25.4;
    } else if (endsWith(text, "mm")) {
        text.resize(text.size() - 2);
    }

    const std::vector<std::string> pieces = splitAtX(text);
    if (pieces.size() != 2)
        return std::nullopt;
    const std::optional<double> w = readDecimal(pieces[0]);
    const std::optional<double> h = readDecimal(pieces[1]);
    // The negated comparisons also reject NaN, which fails every comparison.
    if (!w || !h || !(*w > 0) || !(*h > 0))
        return std::nullopt;
    const LabelSize size { *w * factor, *h * factor };
    // Infinite sizes cannot be rendered or written.
    if (!std::isfinite(size.w) || !std::isfinite(size.h))
        return std::nullopt;
    return size;
}

std::string sizeName(const LabelSize& size) { return num(size.w) + "x" + num(size.h); }

LabelSize defaultLabel()
{
    if (QLocale::system().measurementSystem() == QLocale::ImperialUSSystem)
        return LabelSize { 101.6, 152.4 };
    return LabelSize { 100, 150 };
}

} // namespace dotwren
