/*
 * Checks the generated printer description text in several ways. Whole texts are compared with
 * stored fixture files. Other tests check the default medium chosen for a label, the list of
 * per-medium sections, number formatting, and the identity lines for each profile. A last test
 * runs the CUPS checker tool on the text. Small helpers split the text into lines and pull out the
 * lines or keys each test looks at.
 */
#include "core/settings/Ppd.h"

#include "tests/support/TempHome.h"

#include <QProcess>
#include <QString>

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace dotwren {
namespace {

std::string readFixture(const std::string& name)
{
    // A missing fixture leaves the stream empty, so the callers assert that the text is non-empty
    // before comparing.
    std::ifstream file(std::string(DOTWREN_SOURCE_DIR) + "/tests/fixtures/" + name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

// The lines of one per-medium section, e.g. every "*PaperDimension …" line, reduced to key and name.
std::vector<std::string> sectionKeys(const std::string& text, const std::string& keyword)
{
    std::vector<std::string> keys;
    for (const std::string& line : linesOf(text))
        if (line.starts_with("*" + keyword + " "))
            keys.push_back(line.substr(keyword.size() + 2, line.find(':') - keyword.size() - 2));
    return keys;
}

std::string lineStartingWith(const std::string& text, const std::string& start)
{
    for (const std::string& line : linesOf(text))
        if (line.starts_with(start))
            return line;
    // An empty result means no line starts that way, and the equality checks then fail with a
    // readable value.
    return {};
}

void expectSameLines(const std::string& actual, const std::string& expected)
{
    const std::vector<std::string> a = linesOf(actual);
    const std::vector<std::string> e = linesOf(expected);
    // Stops at the first differing line, so a failure names that line instead of dumping both
    // texts.
    for (size_t i = 0; i < std::min(a.size(), e.size()); ++i)
        ASSERT_EQ(a[i], e[i]) << "first difference at line " << i + 1;
    ASSERT_EQ(a.size(), e.size());
    // The whole-text check also catches what line splitting hides, such as a missing final
    // newline.
    EXPECT_EQ(actual, expected);
}

TEST(PpdTest, WholeTextForTheMunbynWithAListedLabel)
{
    const std::string expected = readFixture("munbyn-100x150.ppd");
    ASSERT_FALSE(expected.empty());
    expectSameLines(ppd(LabelSize { 100, 150 }), expected);
    // The default profile must give the same text as that profile passed explicitly.
    expectSameLines(ppd(LabelSize { 100, 150 }, PrinterProfile::munbyn), expected);
}

TEST(PpdTest, WholeTextForAPhomemoWithALabelOfItsOwn)
{
    const std::string expected = readFixture("phomemo-d520-62x100.ppd");
    ASSERT_FALSE(expected.empty());
    expectSameLines(ppd(LabelSize { 62, 100 }, PrinterProfile::phomemo520), expected);
}

TEST(PpdTest, DefaultMediumIsTheListedSizeWithinOnePoint)
{
    struct Row {
        LabelSize label;
        const char* defaultKey;
        const char* firstMedium; // the medium line's key and name when the label is listed first
    };
    // A label less than a point off a listed size reuses that key: 100.2 mm is 0.2 mm, about 0.57
    // pt, away. A 101 mm side is about 2.8 pt away, so that label gets an entry of its own,
    // w286h425, from 101 × 72 / 25.4 = 286.3. That entry is listed first and named after its own
    // size.
    const Row rows[] = {
        { { 100, 150 }, "w283h425", nullptr },
        { { 101.6, 152.4 }, "w288h432", nullptr },
        { { 100.2, 150 }, "w283h425", nullptr },
        { { 99.7, 150.3 }, "w283h425", nullptr },
        { { 40, 30 }, "w113h85", nullptr },
        { { 57.15, 31.75 }, "w162h90", nullptr },
        { { 101, 150 }, "w286h425", "w286h425/101x150 mm" },
        { { 62, 100 }, "w176h283", "w176h283/62x100 mm" },
        { { 62.5, 29 }, "w177h82", "w177h82/62.50x29 mm" },
        // A4 and Letter labels never pick the crop-and-fit entries: they get an entry of their own.
        { { 210, 297 }, "w595h842", "w595h842/210x297 mm" },
        { { 215.9, 279.4 }, "w612h792", "w612h792/215.90x279.40 mm" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.label.w << "x" << row.label.h);
        const std::string text = ppd(row.label);
        for (const char* keyword : { "PageSize", "PageRegion", "ImageableArea", "PaperDimension" })
            EXPECT_EQ(lineStartingWith(text, std::string("*Default") + keyword + ":"),
                std::string("*Default") + keyword + ": " + row.defaultKey);
        const std::vector<std::string> keys = sectionKeys(text, "PaperDimension");
        // The twelve listed media plus the two crop-and-fit entries make 14, and a label of its
        // own adds one more.
        ASSERT_EQ(keys.size(), row.firstMedium ? 15u : 14u);
        EXPECT_EQ(keys.front(), row.firstMedium ? row.firstMedium : "w283h425/100x150 mm");
        EXPECT_EQ(keys[keys.size() - 2], "A4/A4 (crop and fit)");
        EXPECT_EQ(keys.back(), "Letter/Letter (crop and fit)");
        for (const char* keyword : { "PageSize", "PageRegion", "ImageableArea" })
            EXPECT_EQ(sectionKeys(text, keyword), keys) << keyword;
    }
}

TEST(PpdTest, SizesAlwaysHaveTwoDecimals)
{
    const std::string text = ppd(LabelSize { 62, 100 });
    EXPECT_EQ(
        lineStartingWith(text, "*PaperDimension w176h283/"), "*PaperDimension w176h283/62x100 mm: \"175.75 283.46\"");
    EXPECT_EQ(lineStartingWith(text, "*ImageableArea Letter/"),
        "*ImageableArea Letter/Letter (crop and fit): \"0 0 612.00 792.00\"");
    EXPECT_TRUE(text.ends_with("*PaperDimension Letter/Letter (crop and fit): \"612.00 792.00\"\n"));
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(PpdTest, ManufacturerAndNamesFollowTheProfile)
{
    struct Row {
        PrinterProfile profile;
        const char* manufacturer;
        const char* product;
        const char* nickName;
    };
    const Row rows[] = {
        { PrinterProfile::munbyn, "\"MUNBYN\"", "\"(MUNBYN ITPP130B)\"", "\"MUNBYN ITPP130B Bluetooth (dotwren)\"" },
        { PrinterProfile::phomemo241, "\"Phomemo\"", "\"(Phomemo PM-241-BT)\"",
            "\"Phomemo PM-241-BT Bluetooth (dotwren)\"" },
        { PrinterProfile::phomemo520, "\"Phomemo\"", "\"(Phomemo D520-BT)\"",
            "\"Phomemo D520-BT Bluetooth (dotwren)\"" },
    };
    for (const Row& row : rows) {
        const std::string text = ppd(LabelSize { 100, 150 }, row.profile);
        EXPECT_EQ(lineStartingWith(text, "*Manufacturer:"), std::string("*Manufacturer: ") + row.manufacturer);
        EXPECT_EQ(lineStartingWith(text, "*Product:"), std::string("*Product: ") + row.product);
        EXPECT_EQ(lineStartingWith(text, "*NickName:"), std::string("*NickName: ") + row.nickName);
    }
}

// The real CUPS checker must find no errors, for every profile and with a label of its own.
TEST(PpdTest, CupsTestPpdAcceptsEveryProfile)
{
    const std::string folder = test::makeTempDir("ppd");
    for (PrinterProfile profile : PrinterProfile::allCases()) {
        // One label is listed and one needs an entry of its own, so both shapes of the media list
        // are checked.
        for (const LabelSize& label : { LabelSize { 100, 150 }, LabelSize { 62.5, 29 } }) {
            // Both labels of a profile reuse one file name, so the second write replaces the
            // first.
            const std::string path = folder + "/" + profile.rawValue() + ".ppd";
            std::ofstream(path, std::ios::binary) << ppd(label, profile);
            QProcess tool;
            // Merging the channels keeps all of the checker's messages in the output shown on
            // failure.
            tool.setProcessChannelMode(QProcess::MergedChannels);
            tool.start(QStringLiteral("cupstestppd"), { QStringLiteral("-v"), QString::fromStdString(path) });
            // This also fails when the tool cannot be started, since the wait then returns false.
            ASSERT_TRUE(tool.waitForFinished(60000)) << "cupstestppd did not run";
            const QString output = QString::fromUtf8(tool.readAll());
            EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(tool.exitCode(), 0) << profile.rawValue() << "\n" << output.toStdString();
            EXPECT_TRUE(output.contains(QStringLiteral("NO ERRORS FOUND"))) << output.toStdString();
        }
    }
}

} // namespace
} // namespace dotwren
