/*
 * Serializes object bodies into one PDF file: the header, each object numbered from 1, a
 * cross-reference table of their byte offsets, and a trailer whose root is object 1.
 */
#include "tests/support/PdfObjects.h"

#include <cstdio>

namespace dotwren::test {

std::vector<std::uint8_t> pdfOf(const std::vector<std::string>& objects, const std::string& trailerExtra)
{
    // The comment line of high bytes marks the file as binary.
    std::string out = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<size_t> offsets;
    for (size_t index = 0; index < objects.size(); ++index) {
        // The offset is taken before writing, so its entry points at "N 0 obj".
        offsets.push_back(out.size());
        out += std::to_string(index + 1) + " 0 obj\n" + objects[index] + "\nendobj\n";
    }
    const size_t xref = out.size();
    // Entry 0 heads the free list, so the table and /Size count one more than the objects.
    out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[24];
        // Each entry is exactly 20 bytes: a ten-digit offset, generation 00000, n, a space and a
        // newline.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R " + trailerExtra
        + " >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return { out.begin(), out.end() };
}

} // namespace dotwren::test
