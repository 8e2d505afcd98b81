/*
 * Builds small PDFs by hand for tests. writePDF turns FixturePage descriptions into object bodies,
 * numbers them through PdfWriter in the order they are added, and hands them to pdfOf for the
 * cross-reference table and trailer; makeRawPDF takes the bodies as given. Because of that order
 * the catalogue is always object 1 and the page tree object 2, which the fixed "2 0 R" references
 * depend on. The other helpers build single cases: a page tree that lists itself, an encrypted
 * file no password opens, and image sizes a text scan misses.
 */
#include "tests/support/PdfFixtures.h"

#include "tests/support/PdfObjects.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cstdio>

namespace dotwren::test {

namespace {

// Fixed four decimals: 0.5 becomes "0.5000".
std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

// Each box sets a grey fill, then draws and fills a rectangle; {10, 20, 30, 40, grey 0} gives
// "0.0000 g 10.0000 20.0000 30.0000 40.0000 re f". The strokes are appended as they are.
std::string pageContent(const FixturePage& page)
{
    std::string content;
    for (const FixtureBox& box : page.boxes)
        content += number(box.grey) + " g " + number(box.x) + " " + number(box.y) + " " + number(box.width) + " "
            + number(box.height) + " re f\n";
    return content + page.strokes;
}

// Numbers objects from 1, so that they can name each other before they are written.
class PdfWriter {
public:
    // Returns the new object's number, its position counted from 1.
    int add(const std::string& body)
    {
        m_objects.push_back(body);
        return int(m_objects.size());
    }
    // Fills a slot that add reserved, so an object can be referred to before its body is known;
    // number must come from add.
    void set(int number, const std::string& body) { m_objects[size_t(number) - 1] = body; }
    int count() const { return int(m_objects.size()); }

    std::vector<std::uint8_t> write(const std::string& trailerExtra) const { return pdfOf(m_objects, trailerExtra); }

private:
    std::vector<std::string> m_objects;
};

// A PDF rectangle by its corners: box 10, 20, 30, 40 gives [10 20 40 60].
std::string rectangle(const FixtureBox& box)
{
    return "[" + number(box.x) + " " + number(box.y) + " " + number(box.x + box.width) + " "
        + number(box.y + box.height) + "]";
}

// The annotations' dictionaries, each with an appearance stream that fills its box.
std::string annotations(PdfWriter& writer, const FixturePage& page)
{
    std::string refs;
    for (const FixtureAnnotation& annotation : page.annotations) {
        const std::string fill
            = "0 g 0 0 " + number(annotation.box.width) + " " + number(annotation.box.height) + " re f";
        // The appearance form is added first, so the annotation can refer to its number.
        const int appearance = writer.add(streamObject("/Type /XObject /Subtype /Form /BBox [0 0 "
                + number(annotation.box.width) + " " + number(annotation.box.height) + "]",
            fill));
        std::string dict = "<< /Type /Annot /Subtype /" + annotation.subtype + " /Rect " + rectangle(annotation.box)
            + " /F " + std::to_string(annotation.flags) + " /AP << /N " + std::to_string(appearance) + " 0 R >>";
        // Widget annotations also get a button field type and a name.
        if (annotation.subtype == "Widget")
            dict += " /FT /Btn /T (field" + std::to_string(writer.count()) + ")";
        refs += std::to_string(writer.add(dict + " >>")) + " 0 R ";
    }
    // A page without annotations gets no /Annots key.
    return refs.empty() ? "" : " /Annots [" + refs + "]";
}

std::string imageResources(PdfWriter& writer, const FixturePage& page)
{
    if (!page.image)
        return "";
    const FixtureImage& image = *page.image;
    const int object = writer.add(streamObject("/Type /XObject /Subtype /Image /Width " + std::to_string(image.width)
            + " /Height " + std::to_string(image.height) + " /ColorSpace /DeviceGray /BitsPerComponent 8",
        image.pixels.empty() ? std::string(size_t(image.bytesWritten), '\0')
                             : std::string(image.pixels.begin(), image.pixels.end())));
    // The name Im1 is the one imageContent's Do operator draws.
    return " /Resources << /XObject << /Im1 " + std::to_string(object) + " 0 R >> >>";
}

std::string imageContent(const FixturePage& page)
{
    if (!page.image)
        return "";
    const FixtureBox& box = page.image->box;
    // The cm matrix maps the image's unit square onto the box.
    return "q " + number(box.width) + " 0 0 " + number(box.height) + " " + number(box.x) + " " + number(box.y)
        + " cm /Im1 Do Q\n";
}

std::vector<std::uint8_t> writePDF(const std::vector<FixturePage>& pages, const std::string& trailerExtra)
{
    PdfWriter writer;
    // Must be added first, as object 1, for the trailer's root and for the page tree to become
    // object 2.
    writer.add("<< /Type /Catalog /Pages 2 0 R >>");
    // An empty placeholder for the page tree, filled once every kid is known.
    const int tree = writer.add("");
    std::string kids;
    for (const FixturePage& page : pages) {
        const std::string content = pageContent(page) + imageContent(page);
        // Annotation and image objects are numbered before the page's content stream and page
        // object.
        const std::string extras = annotations(writer, page) + imageResources(writer, page);
        const int stream
            = writer.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
        std::string dict = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(page.width) + " "
            + number(page.height) + "] /Contents " + std::to_string(stream) + " 0 R";
        dict += extras;
        // A rotation of zero writes no /Rotate key.
        if (page.rotate)
            dict += " /Rotate " + std::to_string(page.rotate);
        if (page.cropBox)
            dict += " /CropBox [" + number((*page.cropBox)[0]) + " " + number((*page.cropBox)[1]) + " "
                + number((*page.cropBox)[2]) + " " + number((*page.cropBox)[3]) + "]";
        kids += std::to_string(writer.add(dict + " >>")) + " 0 R ";
    }
    // With no pages the Kids array is empty and Count is 0.
    writer.set(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    return writer.write(trailerExtra);
}

} // namespace

std::string streamObject(const std::string& dictionary, const std::string& data)
{
    // /Length counts only the data, not the newline before endstream.
    return "<< " + dictionary + " /Length " + std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream";
}

std::vector<std::uint8_t> makePDF(const std::vector<FixturePage>& pages) { return writePDF(pages, ""); }

std::vector<std::uint8_t> makeRawPDF(const std::vector<std::string>& objects)
{
    PdfWriter writer;
    for (const std::string& object : objects)
        writer.add(object);
    // The trailer's root is always 1 0 R, so the first object should be the catalogue.
    return writer.write("");
}

std::string deflatedStream(const std::string& dictionary, const std::string& data)
{
    // Qt's zlib stream after its own four bytes of length.
    const QByteArray packed = qCompress(QByteArray::fromStdString(data)).mid(4);
    return streamObject(dictionary + " /Filter /FlateDecode", packed.toStdString());
}

std::vector<ImagePdf> pdfsHidingAnImageSize(int width, int height)
{
    // Objects are numbered catalogue 1, page tree 2, page 3, content 4 and image 5; the first case
    // adds the width itself as object 6.
    const std::string w = std::to_string(width);
    const std::string h = std::to_string(height);
    const std::string catalogue = "<< /Type /Catalog /Pages 2 0 R >>";
    const std::string tree = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
    const std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 288 432] /Contents 4 0 R"
                             " /Resources << /XObject << /Im1 5 0 R >> >> >>";
    const std::string draw = streamObject("", "q 200 0 0 200 10 10 cm /Im1 Do Q");
    // Only 64 zero bytes are written, whatever size is declared.
    const std::string pixels(64, '\0');
    const auto image = [&](const std::string& dictionary) { return streamObject(dictionary, pixels); };
    const std::string grey = " /ColorSpace /DeviceGray /BitsPerComponent 8";
    // The long dictionary case puts 100000 bytes of padding before the width and height; the
    // inline case gives the page no resources and keeps the image keys inside the deflated
    // content.
    return {
        { "a width by reference",
            makeRawPDF({ catalogue, tree, page, draw,
                image("/Type /XObject /Subtype /Image /Width 6 0 R /Height " + h + grey), w }) },
        { "an escaped name",
            makeRawPDF({ catalogue, tree, page, draw,
                image("/Type /XObject /Subtype /Im#61ge /Width " + w + " /Height " + h + grey) }) },
        { "a long dictionary",
            makeRawPDF({ catalogue, tree, page, draw,
                image("/Type /XObject /Subtype /Image /Padding (" + std::string(100000, 'x') + ") /Width " + w
                    + " /Height " + h + grey) }) },
        { "an inline image in a deflated content stream",
            makeRawPDF({ catalogue, tree, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 288 432] /Contents 4 0 R >>",
                deflatedStream("",
                    "q 200 0 0 200 10 10 cm BI /W " + w + " /H " + h + " /CS /G /BPC 8 ID\n" + pixels
                        + "\nEI Q\n") }) },
    };
}

std::vector<std::uint8_t> makeLoopingPDF()
{
    PdfWriter writer;
    writer.add("<< /Type /Catalog /Pages 2 0 R >>");
    // The page tree lists itself as its only kid and no page object exists, yet Count says 1.
    writer.add("<< /Type /Pages /Kids [2 0 R] /Count 1 >>");
    return writer.write("");
}

std::vector<std::uint8_t> makePasswordPDF()
{
    // Standard security handler, RC4 40 bits; the keys match no password, not even the empty one.
    const std::string key(64, 'A');
    // The same identifier fills both strings of the /ID array.
    const std::string id = "<00112233445566778899AABBCCDDEEFF>";
    // One page with one box; the encryption dictionary goes into the trailer through trailerExtra.
    return writePDF({ pageWithBoxes(288, 432, { { 10, 10, 50, 50 } }) },
        "/Encrypt << /Filter /Standard /V 1 /R 2 /O <" + key + "> /U <" + key + "> /P -4 >> /ID [" + id + " " + id
            + "]");
}

// Only the size and boxes are set; rotation, crop box, annotations, image and strokes keep their
// defaults.
FixturePage pageWithBoxes(double width, double height, std::vector<FixtureBox> boxes)
{
    FixturePage page;
    page.width = width;
    page.height = height;
    page.boxes = std::move(boxes);
    return page;
}

std::vector<std::uint8_t> encodeImage(const QImage& image, const char* format)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    // Copies the encoded bytes out of the QByteArray the buffer wrote into.
    return { data.begin(), data.end() };
}

} // namespace dotwren::test
