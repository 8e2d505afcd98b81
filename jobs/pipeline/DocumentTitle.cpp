#include "jobs/pipeline/DocumentTitle.h"

#include "core/render/Pages.h"
#include "core/render/RenderChild.h"

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace dotwren {

namespace {

constexpr int titleLength = 40;

bool isBlank(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

// The text up to the end of its first `count` grapheme clusters.
QString firstCharacters(const QString& text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype end = 0;
    for (int n = 0; n < count && end >= 0 && end < text.size(); ++n)
        end = finder.toNextBoundary();
    return end < 0 ? text : text.left(end);
}

} // namespace

std::string documentTitle(std::span<const std::uint8_t> bytes, const std::string& fallback)
{
    // Only a PDF has a title: any other file is not handed to a child for it.
    const QString title = isPDF(bytes) ? QString::fromStdString(RenderChild::title(bytes)) : QString();
    if (isBlank(title))
        return fallback;
    return firstCharacters(title, titleLength).toStdString();
}

} // namespace dotwren
