#include "tests/support/HostileDocuments.h"

#include "tests/support/PdfFixtures.h"
#include "tests/support/PdfObjects.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace dotwren::test {

namespace {

const std::string catalogue = "<< /Type /Catalog /Pages 2 0 R >>";
const std::string tree = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";

std::string pageObject(const std::string& contents, const std::string& resources = "")
{
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 288 432] /Contents " + contents + " /Resources << " + resources
        + " >> >>";
}

// One page whose content is the stream given, its resources the objects from 5 on.
std::vector<std::uint8_t> onePage(
    const std::string& content, const std::string& resources = "", const std::vector<std::string>& objects = {})
{
    std::vector<std::string> all { catalogue, tree, pageObject("4 0 R", resources), content };
    all.insert(all.end(), objects.begin(), objects.end());
    return makeRawPDF(all);
}

// 20000 x 20000 grey pixels over the page, a byte of them written: 400 MB decoded, 1.6 GB drawn.
std::string inlineBomb(const std::string& before)
{
    return "q 288 0 0 432 0 0 cm " + before + "BI /W 20000 /H 20000 /CS /G /BPC 8 ID\n" + std::string(1, '\0')
        + "\nEI Q\n";
}

std::string type3Font(const std::string& resources = "")
{
    return "<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs "
           "<< /a 6 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> /FirstChar 97 /LastChar 97 /Widths "
           "[1000] /Resources << "
        + resources + " >> >>";
}

// A glyph drawn over the whole page.
const std::string bigText = "BT /F1 432 Tf 0 0 Td (a) Tj ET";

std::vector<std::uint8_t> inlineBombInGlyph()
{
    return onePage(streamObject("", bigText), "/Font << /F1 5 0 R >>",
        { type3Font(), streamObject("", "1000 0 0 0 1000 1000 d1 " + inlineBomb("0")) });
}

// Object 4 is a harmless content stream in the table, which ends before the bomb that comes later with the
// same number: poppler rebuilds the table from the objects it finds and takes the later one.
std::vector<std::uint8_t> bombBehindShortTable()
{
    std::vector<std::uint8_t> pdf = makeRawPDF({ catalogue, tree, pageObject("4 0 R"), streamObject("", "") });
    const std::string text(pdf.begin(), pdf.end());
    const std::string later = "4 0 obj\n" + streamObject("", inlineBomb("")) + "\nendobj\n";
    std::string changed = text.substr(0, text.find("xref")) + later + text.substr(text.find("xref"));
    // The table names objects 0 to 3 only, and its offset now points short of it.
    const size_t size = changed.find("0 5\n");
    changed.replace(size, 4, "0 4\n");
    return { changed.begin(), changed.end() };
}

// A progressive grey JPEG whose frame header says 30000 x 30000: libjpeg holds every coefficient of
// such a frame, 1.8 GB, whatever the image dictionary says.
std::string hugeProgressiveJpeg()
{
    QImage image(16, 16, QImage::Format_Grayscale8);
    image.fill(0);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    // The progressive frame header: marker, length, precision, then height and width.
    const qsizetype frame = data.indexOf("\xFF\xC2");
    for (const qsizetype at : { frame + 5, frame + 7 }) {
        data[at] = char(30000 >> 8);
        data[at + 1] = char(30000 & 0xFF);
    }
    return data.toStdString();
}

std::string bigEndian32(std::uint32_t value)
{
    return { char(value >> 24), char(value >> 16), char(value >> 8), char(value) };
}

// A JBIG2 page of 100000 x 100000 dots, a page bitmap of 1.25 GB: a page information segment, then the
// end of the page.
std::string hugeJbig2Page()
{
    const std::string info = bigEndian32(100000) + bigEndian32(100000) + bigEndian32(0) + bigEndian32(0)
        + std::string(1, '\0') + std::string(2, '\0');
    const std::string pageInfo = bigEndian32(0) + "\x30" + std::string(1, '\0') + "\x01" + bigEndian32(19) + info;
    const std::string pageEnd = bigEndian32(1) + "\x31" + std::string(1, '\0') + "\x01" + bigEndian32(0);
    return pageInfo + pageEnd;
}

std::vector<std::uint8_t> smallImageDrawn(const std::string& dictionary, const std::string& data)
{
    return onePage(streamObject("", "q 288 0 0 432 0 0 cm /Im1 Do Q"), "/XObject << /Im1 5 0 R >>",
        { streamObject("/Type /XObject /Subtype /Image /Width 100 /Height 100 " + dictionary, data) });
}

// 4096 x 4096 grey pixels, 16 MB decoded from 16 KB, drawn over the page a hundred times.
std::vector<std::uint8_t> imageDrawnOverAndOver()
{
    std::string draws;
    for (int n = 0; n < 100; ++n)
        draws += "q 288 0 0 432 0 0 cm /Im1 Do Q\n";
    return onePage(streamObject("", draws), "/XObject << /Im1 5 0 R >>",
        { deflatedStream("/Type /XObject /Subtype /Image /Width 4096 /Height 4096 /ColorSpace /DeviceGray "
                         "/BitsPerComponent 8",
            std::string(4096 * 4096, '\x80')) });
}

// Forty content streams whose PNG predictor rows are 260 MB each.
std::vector<std::uint8_t> hugePredictorRows()
{
    std::vector<std::string> objects { catalogue, tree, "" };
    std::string contents = "[";
    for (int n = 0; n < 40; ++n) {
        contents += std::to_string(objects.size() + 1) + " 0 R ";
        objects.push_back(deflatedStream("/DecodeParms << /Predictor 12 /Columns 260000000 >>", "0 0 m\n"));
    }
    objects[2] = pageObject(contents + "]");
    return makeRawPDF(objects);
}

} // namespace

std::vector<HostileDocument> hostileDocuments()
{
    const std::string imageMarked = "/Subtype /Image";
    return {
        { "an inline image straight after an integer", onePage(streamObject("", inlineBomb("0"))) },
        { "an inline image straight after a real number", onePage(streamObject("", inlineBomb("1.5"))) },
        { "an inline image straight after a number in a Type 3 glyph", inlineBombInGlyph() },
        { "an image-marked stream as page content", onePage(streamObject(imageMarked, inlineBomb(""))) },
        { "an image-marked stream in a content array",
            makeRawPDF({ catalogue, tree, pageObject("[4 0 R 5 0 R]"), streamObject("", "q"),
                streamObject(imageMarked, inlineBomb("") + "Q") }) },
        { "an image-marked stream as a Type 3 glyph",
            onePage(streamObject("", bigText), "/Font << /F1 5 0 R >>",
                { type3Font(), streamObject(imageMarked, "1000 0 0 0 1000 1000 d1 " + inlineBomb("")) }) },
        { "a later object behind a cross-reference table too short", bombBehindShortTable() },
        { "a progressive JPEG far larger than its dictionary",
            smallImageDrawn("/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode", hugeProgressiveJpeg()) },
        { "a JBIG2 page far larger than its dictionary",
            smallImageDrawn("/ColorSpace /DeviceGray /BitsPerComponent 1 /Filter /JBIG2Decode", hugeJbig2Page()) },
        { "an image drawn a hundred times", imageDrawnOverAndOver() },
        { "content streams with huge predictor rows", hugePredictorRows() },
    };
}

std::vector<std::uint8_t> type3ImageGlyphs()
{
    // 3000 x 3000 grey pixels, within the bound, in each glyph of a line of text.
    const std::string image = deflatedStream(
        "/Type /XObject /Subtype /Image /Width 3000 /Height 3000 /ColorSpace /DeviceGray /BitsPerComponent 8",
        std::string(3000 * 3000, '\x40'));
    return onePage(streamObject("", "BT /F1 20 Tf 10 200 Td (aaaaaaaaaa) Tj ET"), "/Font << /F1 5 0 R >>",
        { type3Font("/XObject << /Im1 7 0 R >>"),
            streamObject("", "1000 0 0 0 1000 1000 d1 q 1000 0 0 1000 0 0 cm /Im1 Do Q"), image });
}

} // namespace dotwren::test
