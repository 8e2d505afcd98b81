#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QImage;

namespace dotwren::test {

// A filled rectangle in PDF user space (points, origin at the bottom left of the media box).
struct FixtureBox {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    double grey = 0; // 0 black to 1 white
};

// An annotation whose appearance fills its rectangle black: a markup annotation ("Square"), a form
// field ("Widget") or a hyperlink ("Link"), with its annotation flags (4 prints, 2 hides, 32 keeps it
// off the screen, 0 shows it on screen only).
struct FixtureAnnotation {
    FixtureBox box;
    std::string subtype = "Square";
    int flags = 4;
};

// An image object declared width x height grey pixels, drawn over the box: the given pixels (rows
// from the top), or else black pixels as far as they are written, which may be fewer than declared.
struct FixtureImage {
    FixtureBox box;
    std::int64_t width = 1;
    std::int64_t height = 1;
    std::int64_t bytesWritten = 1;
    std::vector<std::uint8_t> pixels;
};

// One page of a fixture PDF: its media box, optional crop box and rotation, and what is drawn.
struct FixturePage {
    double width = 288;
    double height = 432;
    std::vector<FixtureBox> boxes;
    int rotate = 0;
    std::optional<std::array<double, 4>> cropBox; // x1 y1 x2 y2
    std::vector<FixtureAnnotation> annotations;
    std::optional<FixtureImage> image;
    std::string strokes; // path and stroke operators, written into the content as they are
};

// A small PDF written by hand, so that rotation, crop boxes, empty page trees and encryption
// dictionaries can be set exactly. No pages gives a document whose page tree is empty.
std::vector<std::uint8_t> makePDF(const std::vector<FixturePage>& pages);

// A PDF whose page tree lists itself as its only kid: it counts a page that cannot be reached.
std::vector<std::uint8_t> makeLoopingPDF();

// A one-page PDF whose encryption dictionary wants a password that nobody knows.
std::vector<std::uint8_t> makePasswordPDF();

// A PDF of the objects as they are written, numbered from 1, object 1 the catalogue, with its
// cross-reference table.
std::vector<std::uint8_t> makeRawPDF(const std::vector<std::string>& objects);

// A stream object of the dictionary's entries and the data, its length added.
std::string streamObject(const std::string& dictionary, const std::string& data);

// A stream object whose data is deflated (FlateDecode).
std::string deflatedStream(const std::string& dictionary, const std::string& data);

// A PDF that draws an image of width x height pixels.
struct ImagePdf {
    std::string what;
    std::vector<std::uint8_t> bytes;
};

// One-page PDFs that each draw an image of width x height grey pixels of which a few bytes are
// written, its size said in each way a scan of the file's text misses: a width by reference, an
// escaped name, a dictionary longer than a scan reaches, and an inline image in a deflated content
// stream.
std::vector<ImagePdf> pdfsHidingAnImageSize(int width, int height);

// A page of the given size in points with the boxes drawn.
FixturePage pageWithBoxes(double width, double height, std::vector<FixtureBox> boxes);

// The image encoded in a file format Qt writes ("PNG", "JPEG", "BMP").
std::vector<std::uint8_t> encodeImage(const QImage& image, const char* format = "PNG");

} // namespace dotwren::test
