/*
 * Answers every per-model question of PrinterProfile from one static table of three rows, each
 * found by the enum value it carries. The plain accessors copy one field of the model's row.
 * Device-name matching and the Classic identifier are computed here from the name or address. Raw
 * values convert back to profiles by searching the rows.
 */
#include "core/settings/PrinterProfile.h"

#include <QRegularExpression>
#include <QString>

#include <algorithm>
#include <cctype>

namespace dotwren {

namespace {

// One model's facts; namePrefixes may list several spellings, and classicPattern is matched
// against the upper-cased device name.
struct ProfileRow {
    PrinterProfile::Value value;
    const char* rawValue;
    const char* name;
    std::vector<std::string> namePrefixes;
    int maxWidthDots;
    int defaultXOffset;
    bool usesClassic;
    // Classic device names that belong to the model; empty where a substring test is used.
    const char* classicPattern;
};

const std::array<ProfileRow, 3>& table()
{
    // Built once, on the first call; the row order need not follow the enum, because rowOf
    // searches by value.
    static const std::array<ProfileRow, 3> rows { {
        { PrinterProfile::munbyn, "munbyn-itpp130b", "MUNBYN ITPP130B", { "ITPP130B" }, 864, -8, false, "" },
        { PrinterProfile::phomemo241, "phomemo-pm241bt", "Phomemo PM-241-BT", { "PM-241", "PM241", "QR380A-" }, 816, 0,
            true, "^(?:PM[-_ ]?241(?:[-_ ]?BT)?(?:$|[-_ ])|QR380A-)" },
        { PrinterProfile::phomemo520, "phomemo-d520bt", "Phomemo D520-BT", { "D520", "D52-", "D52_" }, 816, 0, true,
            "^(?:D520(?:[-_ ]?BT)?(?:$|[-_ ])|D52[-_])" },
    } };
    return rows;
}

// Looked up by value: the rows hold strings and lists, so no static_assert can check their order.
const ProfileRow& rowOf(PrinterProfile::Value value) { return *std::ranges::find(table(), value, &ProfileRow::value); }

} // namespace

std::string PrinterProfile::rawValue() const { return rowOf(m_value).rawValue; }
std::string PrinterProfile::name() const { return rowOf(m_value).name; }

// Every profile but munbyn gets the suffix, e.g. "Phomemo D520-BT (Experimental)".
std::string PrinterProfile::menuName() const { return m_value == munbyn ? name() : name() + " (Experimental)"; }

std::vector<std::string> PrinterProfile::namePrefixes() const { return rowOf(m_value).namePrefixes; }
int PrinterProfile::maxWidthDots() const { return rowOf(m_value).maxWidthDots; }
int PrinterProfile::defaultXOffset() const { return rowOf(m_value).defaultXOffset; }
bool PrinterProfile::usesClassic() const { return rowOf(m_value).usesClassic; }

bool PrinterProfile::matches(const std::optional<std::string>& deviceName) const
{
    if (!deviceName)
        return false;
    // Upper-casing once lets the capital-letter substrings and patterns below ignore case.
    const QString upper = QString::fromStdString(*deviceName).toUpper();
    // munbyn's pattern is empty, so it is matched by substring alone: "itpp130b-01" matches.
    if (m_value == munbyn)
        return upper.contains(QStringLiteral("ITPP130B"));
    // For the other profiles, a name holding WF or PRO anywhere is rejected before the pattern
    // runs.
    if (upper.contains(QStringLiteral("WF")) || upper.contains(QStringLiteral("PRO")))
        return false;
    // The regex is built on every call. "pm-241-bt_a" becomes "PM-241-BT_A": PM, "-", 241 and
    // "-BT" match, and "_" satisfies the closing group. "PM2410" fails, because 241 must be
    // followed by the end, "-", "_" or a space.
    const QRegularExpression pattern(QString::fromUtf8(rowOf(m_value).classicPattern));
    return pattern.match(upper).hasMatch();
}

// Exact, case-sensitive comparison; an unknown string gives nullopt.
std::optional<PrinterProfile> PrinterProfile::fromRawValue(std::string_view raw)
{
    for (PrinterProfile profile : allCases())
        if (raw == rowOf(profile).rawValue)
            return profile;
    return std::nullopt;
}

const std::array<PrinterProfile, 3>& PrinterProfile::allCases()
{
    static const std::array<PrinterProfile, 3> cases { munbyn, phomemo241, phomemo520 };
    return cases;
}

// Only hex digits are kept, so separators of any kind drop out: "AA:BB:CC:DD:EE:FF" gives 12
// digits and the identifier 00000000-0000-0000-0000-AABBCCDDEEFF. Any other digit count gives
// nullopt.
std::optional<Uuid> PrinterProfile::classicID(std::string_view address)
{
    std::string digits;
    std::copy_if(address.begin(), address.end(), std::back_inserter(digits),
        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
    if (digits.size() != 12)
        return std::nullopt;
    return Uuid::parse("00000000-0000-0000-0000-" + digits);
}

} // namespace dotwren
