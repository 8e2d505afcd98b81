/*
 * Generates the PPD text for CUPS from a default label size and a printer profile. ppd builds the
 * media list, writes the header, then the PageSize and PageRegion blocks and the ImageableArea and
 * PaperDimension entries. Every section walks the same list and names the same default key, so
 * each medium appears in all of them.
 */
#include "core/settings/Ppd.h"

#include "core/base/Log.h"
#include "core/base/Version.h"
#include "core/settings/Media.h"

#include <cmath>
#include <vector>

namespace dotwren {

namespace {

struct MediaList {
    std::vector<Media> media;
    std::string defaultKey;
};

// A label within a point of a listed size takes that size; any other goes first under its own key.
MediaList mediaFor(const LabelSize& defaultLabel)
{
    // The comparison is in points: 101.6 x 152.4 mm is 288 x 432, the 4 x 6 in entry, so its key
    // w288h432 becomes the default.
    const Media wanted = Media::millimeters(defaultLabel.w, defaultLabel.h);
    // The static table is copied, so inserting a size here leaves the shared table unchanged.
    MediaList list { labelMedia(), wanted.key };
    bool listed = false;
    for (const Media& media : labelMedia()) {
        if (std::fabs(media.w - wanted.w) < 1 && std::fabs(media.h - wanted.h) < 1) {
            list.defaultKey = media.key;
            listed = true;
            break;
        }
    }
    // An unlisted size, such as 99.5 x 150 mm (about 282.05 points wide, 1.4 from 283.46), goes
    // first under its own key.
    if (!listed)
        list.media.insert(list.media.begin(), wanted);
    // A4 and Letter always come last and are never the default, since the default key comes only
    // from the wanted size or the table.
    list.media.push_back(Media { "A4", "A4 (crop and fit)", 595.28, 841.89 });
    list.media.push_back(Media { "Letter", "Letter (crop and fit)", 612, 792 });
    return list;
}

std::string mediumLine(const std::string& keyword, const Media& media, const std::string& value)
{
    // Each entry has the form *Keyword key/name: "value"; the key is the option's choice and the
    // name is what is shown for it.
    return "*" + keyword + " " + media.key + "/" + media.name + ": \"" + value + "\"\n";
}

std::string optionBlock(const std::string& keyword, const std::string& label, const MediaList& list)
{
    std::string text = "*OpenUI *" + keyword + "/" + label + ": PickOne\n";
    text += "*OrderDependency: 10 AnySetup *" + keyword + "\n";
    text += "*Default" + keyword + ": " + list.defaultKey + "\n";
    for (const Media& media : list.media)
        text += mediumLine(keyword, media,
            "<</PageSize[" + twoDecimals(media.w) + " " + twoDecimals(media.h) + "]/ImagingBBox null>>setpagedevice");
    text += "*CloseUI: *" + keyword + "\n";
    return text;
}

std::string header(PrinterProfile profile)
{
    const std::string name = profile.name();
    const std::string lines[] = {
        "*PPD-Adobe: \"4.3\"",
        "*FormatVersion: \"4.3\"",
        "*FileVersion: \"" + std::string(appVersion) + "\"",
        "*LanguageVersion: English",
        "*LanguageEncoding: ISOLatin1",
        "*PCFileName: \"DOTWREN.PPD\"",
        "*Manufacturer: \"" + std::string(profile.usesClassic() ? "Phomemo" : "MUNBYN") + "\"",
        "*Product: \"(" + name + ")\"",
        "*ModelName: \"" + name + " Bluetooth\"",
        "*ShortNickName: \"" + name + " Bluetooth\"",
        "*NickName: \"" + name + " Bluetooth (dotwren)\"",
        "*PSVersion: \"(3010.000) 0\"",
        "*LanguageLevel: \"3\"",
        "*ColorDevice: False",
        "*DefaultColorSpace: Gray",
        "*FileSystem: False",
        "*Throughput: \"1\"",
        "*LandscapeOrientation: Plus90",
        "*TTRasterizer: Type42",
        "*cupsVersion: 2.2",
        "*cupsManualCopies: True",
        // The job reaches the socket as the PDF itself: no filter of CUPS's own runs.
        "*cupsFilter: \"application/vnd.cups-pdf 0 -\"",
        "*DefaultResolution: 203dpi",
        "*Resolution 203dpi/203 dpi: \"\"",
    };
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace

std::string ppd(const LabelSize& defaultLabel, PrinterProfile profile)
{
    const MediaList list = mediaFor(defaultLabel);
    std::string text = header(profile);
    text += optionBlock("PageSize", "Media Size", list);
    text += optionBlock("PageRegion", "Page Region", list);
    // Every imageable area starts at 0 0 and spans the whole page, so no unprintable margin is
    // declared.
    text += "*DefaultImageableArea: " + list.defaultKey + "\n";
    for (const Media& media : list.media)
        text += mediumLine("ImageableArea", media, "0 0 " + twoDecimals(media.w) + " " + twoDecimals(media.h));
    text += "*DefaultPaperDimension: " + list.defaultKey + "\n";
    for (const Media& media : list.media)
        text += mediumLine("PaperDimension", media, twoDecimals(media.w) + " " + twoDecimals(media.h));
    return text;
}

} // namespace dotwren
