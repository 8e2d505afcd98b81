/*
 * Draws the header from HeaderModel. The constructor builds the layout once, and refresh rewrites
 * the icon, texts and progress whenever the model signals. The palette handling copies the active
 * colours into the disabled group, so a disabled menu does not grey out the header.
 * m_adjustingPalette keeps the view's own setPalette from setting off that work again through
 * changeEvent.
 */
#include "app/tray/HeaderView.h"

#include "app/kit/Colors.h"
#include "app/kit/SymbolView.h"
#include "app/kit/UiFont.h"
#include "app/models/Color.h"
#include "app/tray/HeaderModel.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace dotwren {

namespace {

// The fixed widths that the detail's line break is measured against.
const int headerWidth = 300;
const int sideMargin = 14;
const int iconGap = 10;

// The detail wraps onto a second line and no further: what does not fit ends in an ellipsis. The line
// break is made here, so that the label's size hint is the height it shows (a menu sizes its views by it).
QString atMostTwoLines(const QString& text, const QFont& font, int width)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine first = layout.createLine();
    // Empty text yields no valid line and is returned as it is.
    if (!first.isValid())
        return text;
    first.setLineWidth(width);
    // Index just past the first line's text: if a 50-character detail fits 32 characters on line
    // one, rest is 32 and the last 18 are elided on line two.
    const int rest = first.textStart() + first.textLength();
    layout.endLayout();
    // The whole text fits on one line.
    if (rest >= text.size())
        return text;
    const QString tail = QFontMetrics(font).elidedText(text.mid(rest), Qt::ElideRight, width);
    // trimmed drops the space at the break, so the first line does not end with it.
    return text.left(rest).trimmed() + QLatin1Char('\n') + tail;
}

QLabel* makeLabel(const QFont& font)
{
    auto* label = new QLabel;
    label->setFont(font);
    // Plain text, so status strings are never read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

HeaderView::HeaderView(HeaderModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_icon(new SymbolView(QStringLiteral("printer"), 18))
    , m_title(makeLabel(uiFont(13, QFont::DemiBold)))
    , m_detail(makeLabel(uiFont(12)))
    , m_progress(new QProgressBar)
    , m_progressRow(new QWidget)
{
    setFixedWidth(headerWidth);
    m_icon->setFixedSize(24, 22);
    // A range of 0 to 1000 gives per-mille steps for the fractional progress.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setMaximumHeight(6);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(m_title);
    texts->addWidget(m_detail);
    auto* progressRow = new QVBoxLayout(m_progressRow);
    progressRow->setContentsMargins(0, 2, 0, 0);
    progressRow->addWidget(m_progress);
    texts->addWidget(m_progressRow);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(sideMargin, 8, sideMargin, 8);
    row->setSpacing(iconGap);
    row->setAlignment(Qt::AlignTop);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addLayout(texts, 1);
    row->addStretch(0);

    // The first palette is applied here; later changes arrive through changeEvent.
    keepColoursWhenDisabled();
    connect(&m_model, &HeaderModel::statusChanged, this, &HeaderView::refresh);
    refresh();
}

void HeaderView::refresh()
{
    const StatusText& status = m_model.status();
    m_icon->setSymbol(status.problem ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("printer"));
    m_icon->setTint(status.problem ? SymbolView::Tint(Colors::orange)
                                   : [](const QPalette& palette) { return palette.color(QPalette::WindowText); });
    m_title->setText(QString::fromStdString(status.title));
    // With the 24-wide icon: 300 − 2 × 14 − 24 − 10 = 238 pixels for the detail.
    const int textWidth = headerWidth - 2 * sideMargin - m_icon->width() - iconGap;
    m_detail->setText(atMostTwoLines(QString::fromStdString(status.detail), m_detail->font(), textWidth));
    // An empty detail is hidden so it takes up no height.
    m_detail->setVisible(!status.detail.empty());
    m_progressRow->setVisible(status.progress.has_value());
    if (status.progress)
        m_progress->setValue(static_cast<int>(std::lround(std::clamp(*status.progress, 0.0, 1.0) * 1000)));
    // Screen readers get the spoken form of the status, not the visible labels.
    setAccessibleName(QString::fromStdString(status.spoken()));
}

void HeaderView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    const QEvent::Type type = event->type();
    if (type == QEvent::ParentChange || type == QEvent::ApplicationPaletteChange
        || (type == QEvent::PaletteChange && !m_adjustingPalette))
        keepColoursWhenDisabled();
}

void HeaderView::keepColoursWhenDisabled()
{
    // Starts from the parent's palette, which is the menu's once the header is placed in it, or
    // else from the application's palette for this widget.
    QPalette colours = parentWidget() ? parentWidget()->palette() : QApplication::palette(this);
    // The progress bar fills in the brand colour, as everywhere else.
    colours.setColor(QPalette::Highlight, Color::brand(colours));
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto r = static_cast<QPalette::ColorRole>(role);
        // Each disabled colour becomes its active counterpart, so disabling changes nothing that
        // is visible.
        colours.setColor(QPalette::Disabled, r, colours.color(QPalette::Active, r));
    }
    // The detail is the text at 80 % opacity.
    QPalette detail = colours;
    detail.setColor(QPalette::WindowText, Colors::primary80(colours));
    // The flag covers both setPalette calls, since either one can send a PaletteChange back here.
    m_adjustingPalette = true;
    setPalette(colours);
    m_detail->setPalette(detail);
    m_adjustingPalette = false;
}

} // namespace dotwren
