#include "core/render/EmbeddedImages.h"

#include <gtest/gtest.h>

#include <string>

namespace dotwren {
namespace {

std::int64_t largestIn(const std::string& text)
{
    return largestEmbeddedImage(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

TEST(EmbeddedImagesTest, TheLargestDeclaredImageIsFound)
{
    struct Row {
        const char* what;
        std::string text;
        std::int64_t pixels;
    };
    const Row rows[] = {
        { "no image", "<< /Type /Page /MediaBox [0 0 10 10] >>", 0 },
        { "one image", "5 0 obj\n<< /Type /XObject /Subtype /Image /Width 300 /Height 200 >>\nstream", 60000 },
        { "the larger of two",
            "<< /Subtype /Image /Width 10 /Height 10 >> << /Height 20000 /Subtype/Image /Width 20000 >>", 400'000'000 },
        { "keys before and after a nested dictionary",
            "<< /Width 4000 /DecodeParms << /Columns 4000 /Width 9 >> /Subtype /Image /Height 3000 >>", 12'000'000 },
        { "a form's size is not an image's",
            "<< /Subtype /Form /BBox [0 0 1 1] /Width 90000 /Height 90000 >> << /Subtype /Image /Width 2 /Height 3 >>",
            6 },
        { "a longer name is another name", "<< /Subtype /ImageMask /Width 90000 /Height 90000 >>", 0 },
        { "sizes given by reference are not read", "<< /Subtype /Image /Width 12 0 R /Height 13 0 R >>", 0 },
        { "a dictionary that never ends", "<< /Subtype /Image /Width 50 /Height 40", 2000 },
        { "an image without its height", "<< /Subtype /Image /Width 50 >>", 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(largestIn(row.text), row.pixels);
    }
}

} // namespace
} // namespace dotwren
