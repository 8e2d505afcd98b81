/*
 * Builds the table of named label sizes. Each factory converts its sides to PDF points at 72 per
 * inch and passes both forms to fromPoints. That function derives the key from the rounded points
 * and the name from the given numbers and unit.
 */
#include "core/settings/Media.h"

#include "core/base/Log.h"

#include <cmath>

namespace dotwren {

namespace {

Media fromPoints(double wMM, double hMM, double wPoints, double hPoints, const std::string& unit)
{
    // Example: 100 x 150 mm is about 283.46 x 425.20 points, giving the key "w283h425"; 4 x 6 in
    // is 288 x 432, giving "w288h432".
    const std::string key = "w" + std::to_string(static_cast<long long>(std::round(wPoints))) + "h"
        + std::to_string(static_cast<long long>(std::round(hPoints)));
    return Media { key, num(wMM) + "x" + num(hMM) + unit, wPoints, hPoints };
}

} // namespace

Media Media::millimeters(double w, double h, const std::string& suffix)
{
    return fromPoints(w, h, w * 72 / 25.4, h * 72 / 25.4, " mm" + suffix);
}

Media Media::inches(double w, double h) { return fromPoints(w, h, 72 * w, 72 * h, " in"); }

// Converts the stored points back to millimetres; 288 x 432 points gives 101.6 x 152.4.
LabelSize Media::mm() const { return LabelSize { w * 25.4 / 72, 25.4 * h / 72 }; }

const std::vector<Media>& labelMedia()
{
    // Built once on first call and kept for the process's life, so pointers into it, as
    // matchingMedia returns, stay valid.
    static const std::vector<Media> media {
        Media::millimeters(100, 150),
        Media::inches(4, 6),
        Media::millimeters(105, 148, " (A6)"),
        Media::millimeters(100, 100),
        Media::inches(4, 4),
        Media::millimeters(100, 70),
        Media::millimeters(100, 50),
        Media::inches(3, 2),
        Media::millimeters(60, 40),
        Media::millimeters(50, 30),
        Media::inches(2.25, 1.25),
        Media::millimeters(40, 30),
    };
    return media;
}

std::string displayName(const Media& media)
{
    std::string text;
    for (char c : media.name) {
        if (c == 'x')
            text += " × ";
        else
            text += c;
    }
    return text;
}

} // namespace dotwren
