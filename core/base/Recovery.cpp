/*
 * Maps each recovery value to its raw text and button title through one constant table, whose rows
 * stand in the order of the enum values. Lookups by value index the table directly, while
 * fromRawValue scans it and gives nothing for an unknown string.
 */
#include "core/base/Recovery.h"

#include "core/base/EnumRows.h"

#include <array>

namespace dotwren {

namespace {

struct RecoveryRow {
    Recovery::Value value;
    const char* raw;
    const char* buttonTitle;
};

constexpr std::array<RecoveryRow, 6> rows { {
    { Recovery::tryAgain, "tryAgain", "Try Again" },
    { Recovery::openBluetoothSettings, "openBluetoothSettings", "Open Bluetooth Settings…" },
    { Recovery::openPrivacySettings, "openPrivacySettings", "Open Privacy Settings…" },
    { Recovery::changePrinter, "changePrinter", "Change Printer…" },
    { Recovery::runSetup, "runSetup", "Setup Assistant…" },
    { Recovery::none, "none", nullptr },
} };
// rowOf indexes by value, so a misplaced row would give another recovery's text; the build fails
// instead.
static_assert(inValueOrder(rows), "a recovery's row stands at its value");

const RecoveryRow& rowOf(Recovery::Value value) { return rows[static_cast<size_t>(value)]; }

} // namespace

std::string Recovery::rawValue() const { return rowOf(m_value).raw; }

std::optional<std::string> Recovery::buttonTitle() const
{
    const char* title = rowOf(m_value).buttonTitle;
    // none has no button, so it yields no title.
    if (!title)
        return std::nullopt;
    return std::string(title);
}

std::optional<Recovery> Recovery::fromRawValue(std::string_view raw)
{
    for (const RecoveryRow& row : rows)
        if (raw == row.raw)
            return Recovery(row.value);
    return std::nullopt;
}

} // namespace dotwren
