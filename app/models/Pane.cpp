/*
 * Maps each pane to its raw text, title and symbol name through one table indexed by the enum
 * value; the static_assert keeps every row at its value's position, so lookup by index and parsing
 * by raw text agree.
 */
#include "app/models/Pane.h"

#include "core/base/EnumRows.h"

namespace dotwren {

namespace {

struct PaneRow {
    Pane::Value value;
    const char* raw;
    const char* title;
    const char* symbol;
};

constexpr std::array<PaneRow, 3> rows { {
    { Pane::print, "print", "Print", "printer" },
    { Pane::printer, "printer", "Printer", "dot.radiowaves.left.and.right" },
    { Pane::settings, "settings", "Settings", "slider.horizontal.3" },
} };
static_assert(inValueOrder(rows), "a pane's row stands at its value");

const PaneRow& rowOf(Pane::Value value) { return rows[static_cast<size_t>(value)]; }

} // namespace

// Same order as the enum and the table rows.
const std::array<Pane, 3> Pane::allCases { Pane::print, Pane::printer, Pane::settings };

// Compares the whole text exactly, case included, against each row in turn.
std::optional<Pane> Pane::fromRawValue(std::string_view raw)
{
    for (const PaneRow& row : rows) {
        if (raw == row.raw)
            return Pane(row.value);
    }
    return std::nullopt;
}

std::string Pane::rawValue() const { return rowOf(m_value).raw; }

std::string Pane::title() const { return rowOf(m_value).title; }

std::string Pane::symbol() const { return rowOf(m_value).symbol; }

} // namespace dotwren
