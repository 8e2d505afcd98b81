#include "tests/support/PdfFixtures.h"

#include <QBuffer>
#include <QImage>

#include <cstdio>

namespace dotwren::test {

namespace {

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", value);
    return text;
}

std::string pageContent(const FixturePage& page)
{
    std::string content;
    for (const FixtureBox& box : page.boxes)
        content += number(box.grey) + " g " + number(box.x) + " " + number(box.y) + " " + number(box.width) + " "
            + number(box.height) + " re f\n";
    return content;
}

// Numbers objects from 1 and writes the cross-reference table and trailer for them.
class PdfWriter {
public:
    int add(const std::string& body)
    {
        m_objects.push_back(body);
        return int(m_objects.size());
    }
    void set(int number, const std::string& body) { m_objects[size_t(number) - 1] = body; }

    std::vector<std::uint8_t> write(const std::string& trailerExtra) const
    {
        std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
        std::vector<size_t> offsets;
        for (size_t index = 0; index < m_objects.size(); ++index) {
            offsets.push_back(out.size());
            out += std::to_string(index + 1) + " 0 obj\n" + m_objects[index] + "\nendobj\n";
        }
        const size_t xref = out.size();
        out += "xref\n0 " + std::to_string(m_objects.size() + 1) + "\n0000000000 65535 f \n";
        for (size_t offset : offsets) {
            char line[24];
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
            out += line;
        }
        out += "trailer\n<< /Size " + std::to_string(m_objects.size() + 1) + " /Root 1 0 R " + trailerExtra
            + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        return { out.begin(), out.end() };
    }

private:
    std::vector<std::string> m_objects;
};

std::vector<std::uint8_t> writePDF(const std::vector<FixturePage>& pages, const std::string& trailerExtra)
{
    PdfWriter writer;
    writer.add("<< /Type /Catalog /Pages 2 0 R >>");
    const int tree = writer.add("");
    std::string kids;
    for (const FixturePage& page : pages) {
        const std::string content = pageContent(page);
        const int stream
            = writer.add("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "endstream");
        std::string dict = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(page.width) + " "
            + number(page.height) + "] /Contents " + std::to_string(stream) + " 0 R";
        if (page.rotate)
            dict += " /Rotate " + std::to_string(page.rotate);
        if (page.cropBox)
            dict += " /CropBox [" + number((*page.cropBox)[0]) + " " + number((*page.cropBox)[1]) + " "
                + number((*page.cropBox)[2]) + " " + number((*page.cropBox)[3]) + "]";
        kids += std::to_string(writer.add(dict + " >>")) + " 0 R ";
    }
    writer.set(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    return writer.write(trailerExtra);
}

} // namespace

std::vector<std::uint8_t> makePDF(const std::vector<FixturePage>& pages) { return writePDF(pages, ""); }

std::vector<std::uint8_t> makePasswordPDF()
{
    // Standard security handler, RC4 40 bits; the keys match no password, not even the empty one.
    const std::string key(64, 'A');
    const std::string id = "<00112233445566778899AABBCCDDEEFF>";
    return writePDF({ pageWithBoxes(288, 432, { { 10, 10, 50, 50 } }) },
        "/Encrypt << /Filter /Standard /V 1 /R 2 /O <" + key + "> /U <" + key + "> /P -4 >> /ID [" + id + " " + id
            + "]");
}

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
    return { data.begin(), data.end() };
}

} // namespace dotwren::test
