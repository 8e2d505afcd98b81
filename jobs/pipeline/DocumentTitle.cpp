#include "jobs/pipeline/DocumentTitle.h"

#include "core/render/GObjectPtr.h"

// glib before Qt: Qt's "signals" keyword would break glib's headers.
#include <glib.h>
#include <poppler.h>

#include <QString>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <memory>

namespace dotwren {

namespace {

constexpr int titleLength = 40;

struct GFreeText {
    void operator()(gchar* text) const { g_free(text); }
};

// The Title entry of the PDF's Info dictionary as text, or empty when there is none.
QString pdfTitle(std::span<const std::uint8_t> bytes)
{
    GBytes* data = g_bytes_new_static(bytes.data(), bytes.size());
    const GObjectPtr<PopplerDocument> document(poppler_document_new_from_bytes(data, nullptr, nullptr));
    g_bytes_unref(data);
    if (!document)
        return {};
    const std::unique_ptr<gchar, GFreeText> title(poppler_document_get_title(document.get()));
    return title ? QString::fromUtf8(title.get()) : QString();
}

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
    const QString title = pdfTitle(bytes);
    if (isBlank(title))
        return fallback;
    return firstCharacters(title, titleLength).toStdString();
}

} // namespace dotwren
