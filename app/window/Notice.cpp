/*
 * Builds the banner as one row: a symbol, a column holding the title over the message, and then an
 * optional action button and dismiss button. The widget paints its own tinted rounded background
 * inside its outer margins. Only the dismiss icon depends on the palette, so a palette change
 * redraws just that icon. A button exists only when its action or dismiss closure was given, so
 * both accessors may return null.
 */
#include "app/window/Notice.h"

#include "app/kit/AccessibleLeaf.h"
#include "app/kit/Colors.h"
#include "app/kit/Symbol.h"
#include "app/kit/SymbolView.h"
#include "app/kit/UiFont.h"
#include "app/window/PaneInset.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace dotwren {

namespace {

constexpr int padding = 12;
constexpr int spaceBelow = 12;
constexpr int noticeRadius = 10;
constexpr int symbolBoxWidth = 18;

} // namespace

Notice::Notice(const QString& symbol, const QColor& tint, const QString& title, const QString& message,
    std::optional<Action> action, std::function<void()> onDismiss, QWidget* parent)
    : QWidget(parent)
    , m_tint(tint)
    , m_title(new QLabel(title, this))
    , m_message(new QLabel(message, this))
{
    auto* row = new QHBoxLayout(this);
    // The outer space is part of the layout's margins. For example, content sits 32 from the side
    // (the inset of 20 plus the padding of 12), while backgroundRect paints from 20, leaving the
    // padding inside the tint; the bottom margin adds the 12 of spaceBelow.
    row->setContentsMargins(paneInset + padding, padding, paneInset + padding, spaceBelow + padding);
    row->setSpacing(10);

    auto* mark = new SymbolView(symbol, 15, this);
    // The symbol keeps the constructor's tint whatever the palette becomes.
    mark->setTint([tint](const QPalette&) { return tint; });
    mark->setFixedWidth(symbolBoxWidth);
    row->addWidget(mark, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title->setFont(uiFont(13, QFont::DemiBold));
    m_message->setFont(uiFont(12));
    m_message->setWordWrap(true);
    // The placeholder role gives the message the palette's secondary text colour.
    m_message->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(m_title);
    texts->addWidget(m_message);
    row->addLayout(texts, 1);
    row->addSpacing(8);

    if (action) {
        m_action = new QPushButton(action->title, this);
        // run is copied into the lambda, so the button does not depend on the Action, which is
        // gone once construction ends.
        connect(m_action, &QPushButton::clicked, this, [run = action->run] { run(); });
        row->addWidget(m_action, 0, Qt::AlignTop);
    }
    if (onDismiss) {
        m_dismiss = new QToolButton(this);
        m_dismiss->setAutoRaise(true);
        m_dismiss->setToolTip(QStringLiteral("Dismiss"));
        m_dismiss->setAccessibleName(QStringLiteral("Dismiss message"));
        connect(m_dismiss, &QToolButton::clicked, this, [onDismiss] { onDismiss(); });
        row->addWidget(m_dismiss, 0, Qt::AlignTop);
    }

    // One element for assistive technologies: its title and message. The symbol and the labels that show
    // them stay unexposed, so that nothing is read twice; the buttons are elements of their own.
    setAccessibleName(title);
    setAccessibleDescription(message);
    for (QWidget* shown :
        { static_cast<QWidget*>(mark), static_cast<QWidget*>(m_title), static_cast<QWidget*>(m_message) })
        hideFromScreenReaders(shown);
    // Runs once here because no palette change arrives for the initial palette.
    applyColors();
}

QString Notice::title() const { return m_title->text(); }

QString Notice::message() const { return m_message->text(); }

QRect Notice::backgroundRect() const { return rect().adjusted(paneInset, 0, -paneInset, -spaceBelow); }

void Notice::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(backgroundRect()), noticeRadius, noticeRadius);
    // Only a fill, at 10% opacity of the tint; the labels and buttons paint over it.
    painter.fillPath(shape, Colors::withOpacity(m_tint, 0.1));
}

void Notice::changeEvent(QEvent* event)
{
    // The dismiss icon's colour comes from the palette, so it is made again to follow light and
    // dark looks.
    if (event->type() == QEvent::PaletteChange)
        applyColors();
    QWidget::changeEvent(event);
}

void Notice::applyColors()
{
    // Without a dismiss button there is nothing to recolour.
    if (!m_dismiss)
        return;
    // The icon is as many pixels square as the size-11 UI font's pixel size, and the device pixel
    // ratio keeps it sharp on high-density screens.
    const int pixels = uiFont(11).pixelSize();
    m_dismiss->setIconSize(QSize(pixels, pixels));
    m_dismiss->setIcon(
        Symbol::tinted(QStringLiteral("xmark"), pixels, Colors::secondary(palette()), devicePixelRatioF()));
}

} // namespace dotwren
