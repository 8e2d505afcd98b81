/*
 * Builds a form section from a bold heading, a rounded panel and an optional footnote, stacked 6
 * apart. Rows go into the panel's layout with a divider before each one but the first. clearRows
 * removes both the rows and the dividers, and setFooter rebuilds the footnote only when its text
 * changes.
 */
#include "app/window/form/FormSection.h"

#include "app/kit/AccessibleHeading.h"
#include "app/kit/Colors.h"
#include "app/kit/Divider.h"
#include "app/kit/UiFont.h"
#include "app/models/Color.h"
#include "app/window/form/Footnote.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace dotwren {

namespace {

constexpr int panelRadius = 8;

// The panel's rounded background, lighter than the window in either look.
class Panel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset of half a pixel puts the one-pixel border on pixel centres, so it is not
        // clipped at the widget's edge.
        const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(Colors::withOpacity(palette().color(QPalette::WindowText), 0.12));
        const QColor window = palette().color(QPalette::Window);
        // A dark window is lightened by 35 %, a light one by 7 %.
        painter.setBrush(Color::isDark(palette()) ? window.lighter(135) : window.lighter(107));
        painter.drawRoundedRect(frame, panelRadius, panelRadius);
    }
};

} // namespace

FormSection::FormSection(const QString& header, QWidget* parent)
    : QWidget(parent)
    , m_header(new QLabel(header, this))
    , m_panel(new Panel(this))
    , m_panelLayout(new QVBoxLayout(m_panel))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    m_header->setFont(uiFont(13, QFont::DemiBold));
    m_header->setContentsMargins(4, 0, 4, 0);
    markAsHeading(m_header);
    stack->addWidget(m_header);
    m_panelLayout->setContentsMargins(0, 0, 0, 0);
    m_panelLayout->setSpacing(0);
    stack->addWidget(m_panel);
}

void FormSection::addRow(QWidget* row)
{
    // Three rows get two dividers.
    if (!m_rows.isEmpty()) {
        auto* line = new Divider(m_panel);
        m_panelLayout->addWidget(line);
    }
    row->setParent(m_panel);
    m_panelLayout->addWidget(row);
    m_rows.append(row);
}

void FormSection::clearRows()
{
    // A row may be rebuilt from inside its own menu's event loop: it leaves the panel now and is
    // deleted once that loop has returned.
    while (QLayoutItem* item = m_panelLayout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            // Detaching at once removes the row from the panel now, while deleteLater waits for
            // the event loop.
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    m_rows.clear();
}

void FormSection::setFooter(const QString& text)
{
    // Setting the same text again keeps the existing label.
    if (m_footer && m_footer->text() == text)
        return;
    delete m_footer;
    m_footer = nullptr;
    if (text.isEmpty())
        return;
    m_footer = footnote(text);
    m_footer->setParent(this);
    m_footer->setContentsMargins(4, 0, 4, 0);
    // The footnote lands in the section's stack, below the panel.
    layout()->addWidget(m_footer);
}

} // namespace dotwren
