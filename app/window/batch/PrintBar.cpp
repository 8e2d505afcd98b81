/*
 * Builds the Print pane's bottom bar and keeps it in step with the app and batch models. The
 * constructor lays out the printer line and size menu, then three alternative parts: printing,
 * busy and idle. redraw() fills in the part that statePart() picks from the activity kind, and
 * showPart() shows it and hides the other two. Model signals do not redraw directly; they call
 * m_redraw->request(), whose callback is redraw(). User changes flow back to the batch through
 * chooseSize and the copies stepper.
 */
#include "app/window/batch/PrintBar.h"

#include "app/kit/Colors.h"
#include "app/kit/RedrawCoalescer.h"
#include "app/kit/UiFont.h"
#include "app/models/AppModel.h"
#include "app/models/Color.h"
#include "app/window/PaneInset.h"
#include "app/window/batch/CopiesStepper.h"
#include "app/window/form/LargeControl.h"
#include "app/window/form/ProminentButton.h"
#include "core/settings/LabelSizeText.h"
#include "core/settings/Media.h"
#include "core/settings/MediaMatch.h"
#include "core/settings/Settings.h"
#include "jobs/status/JobControl.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace dotwren {

namespace {

// This string is both the fallback of currentKey and the item data of the extra menu entry, so
// findData selects that entry for an unmatched size.
const QString customKey = QStringLiteral("custom");
constexpr int stepperHeight = 26;
constexpr int progressWidth = 180;

// The layout has no margins, so each part's controls line up with the bar's own margins.
QHBoxLayout* bareRow(QWidget* owner, int spacing)
{
    auto* row = new QHBoxLayout(owner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    return row;
}

} // namespace

PrintBar::PrintBar(AppModel& model, BatchModel& batch, std::function<void()> print, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_batch(batch)
    , m_printAction(std::move(print))
    , m_redraw(new RedrawCoalescer(this, [this] { redraw(); }))
    , m_printerLine(new QLabel(this))
    , m_sizeMenu(new QComboBox(this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(paneInset, 14, paneInset, 14);
    row->setSpacing(20);

    auto* left = new QVBoxLayout;
    left->setSpacing(3);
    m_printerLine->setFont(uiFont(13, QFont::DemiBold));
    m_sizeMenu->setAccessibleName(QStringLiteral("Label size"));
    // A screen reader on Linux names a combo box by its current entry and takes its label from a buddy.
    auto* sizeLabel = new QLabel(m_sizeMenu->accessibleName(), this);
    sizeLabel->setBuddy(m_sizeMenu);
    // The label is hidden; it exists only as the menu's buddy.
    sizeLabel->hide();
    m_sizeMenu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // activated is emitted only for a user's choice, not for setCurrentIndex in redrawSizeMenu, so
    // redrawing never writes the label back to the batch.
    connect(m_sizeMenu, &QComboBox::activated, this, &PrintBar::chooseSize);
    left->addWidget(m_printerLine);
    left->addWidget(m_sizeMenu, 0, Qt::AlignLeft);
    row->addLayout(left);
    row->addStretch(1);
    row->addSpacing(12 - row->spacing());
    // All three parts sit in the row; redraw keeps just one visible.
    row->addWidget(makePrintingPart());
    row->addWidget(makeBusyPart());
    row->addWidget(makeIdlePart());
    // Must run after the parts are made, since it uses both m_progress and m_spinner.
    tintProgress();

    // With m_redraw as the context object, these connections end when it is destroyed.
    for (auto signal : { &AppModel::activityChanged, &AppModel::statusChanged, &AppModel::lastErrorChanged })
        connect(&m_model, signal, m_redraw, [this] { m_redraw->request(); });
    for (auto signal : { &BatchModel::filesChanged, &BatchModel::labelChanged, &BatchModel::copiesChanged })
        connect(&m_batch, signal, m_redraw, [this] { m_redraw->request(); });
    redraw();
}

QWidget* PrintBar::makePrintingPart()
{
    m_printing = new QWidget(this);
    auto* row = bareRow(m_printing, 20);
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    m_progressLine = new QLabel(m_printing);
    m_progressLine->setFont(uiFont(12));
    m_progress = new QProgressBar(m_printing);
    // The activity fraction is scaled by 1000 in redraw, so 0.25 shows as 250.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(progressWidth);
    m_progress->setAccessibleName(QStringLiteral("Sending labels"));
    lines->addWidget(m_progressLine, 0, Qt::AlignRight);
    lines->addWidget(m_progress, 0, Qt::AlignRight);
    row->addLayout(lines);
    m_stop = new QPushButton(QStringLiteral("Stop"), m_printing);
    makeLarge(m_stop);
    connect(m_stop, &QPushButton::clicked, this, [] { JobControl::cancel(); });
    row->addWidget(m_stop);
    return m_printing;
}

QWidget* PrintBar::makeBusyPart()
{
    m_busy = new QWidget(this);
    auto* row = bareRow(m_busy, 8);
    m_spinner = new QProgressBar(m_busy);
    // A range of 0 to 0 makes Qt show an indeterminate busy bar.
    m_spinner->setRange(0, 0);
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(48, 8);
    m_statusLine = new QLabel(m_busy);
    m_statusLine->setFont(uiFont(12));
    m_statusLine->setForegroundRole(QPalette::PlaceholderText);
    // Holds the focus, for the screen reader to read, while Print or Stop is away; no Tab stop.
    m_statusLine->setFocusPolicy(Qt::ClickFocus);
    row->addWidget(m_spinner);
    row->addWidget(m_statusLine);
    return m_busy;
}

QWidget* PrintBar::makeIdlePart()
{
    m_idle = new QWidget(this);
    auto* row = bareRow(m_idle, 20);
    m_copies = new CopiesStepper(m_idle);
    m_copies->setMinimumHeight(stepperHeight);
    // redrawIdle's setValue also emits this signal; the check keeps an unchanged count from being
    // written back to the batch.
    connect(m_copies, &QSpinBox::valueChanged, this, [this](int copies) {
        if (copies != m_batch.copies())
            m_batch.setCopies(copies);
    });
    // Starts with no title; redrawIdle sets it from the label count.
    m_print = new ProminentButton(QString(), m_idle);
    makeLarge(m_print);
    connect(m_print, &QPushButton::clicked, this, [this] { m_printAction(); });
    m_setUp = new QPushButton(QStringLiteral("Set Up Printer"), m_idle);
    makeLarge(m_setUp);
    connect(m_setUp, &QPushButton::clicked, this, [this] { m_model.setPane(Pane::printer); });
    row->addWidget(m_copies);
    row->addWidget(m_print);
    row->addWidget(m_setUp);
    return m_idle;
}

QString PrintBar::currentKey(const LabelSize& label)
{
    const Media* match = matchingMedia(label);
    return match ? QString::fromStdString(match->key) : customKey;
}

QString PrintBar::customName(const LabelSize& label)
{
    // Every lowercase x is replaced, so a size name such as "62x29" becomes the menu text shown in
    // the header.
    return QString::fromStdString(sizeName(label)).replace(QLatin1Char('x'), QStringLiteral(" × "))
        + QStringLiteral(" mm");
}

QString PrintBar::printTitle(int labels)
{
    // 0 gives the bare "Print", 1 the singular, and 3 gives "Print 3 Labels".
    if (labels == 0)
        return QStringLiteral("Print");
    if (labels == 1)
        return QStringLiteral("Print 1 Label");
    return QStringLiteral("Print %1 Labels").arg(labels);
}

QString PrintBar::progressTitle(int index, int total)
{
    // A total of 0 or 1 shows no count; index is shown as given, with nothing added to it.
    if (total < 2)
        return QStringLiteral("Printing");
    return QStringLiteral("Printing label %1 of %2").arg(index).arg(total);
}

QWidget* PrintBar::statePart() const
{
    // Any kind other than printing or idle counts as busy.
    switch (m_model.activity().kind()) {
    case Activity::Kind::printing:
        return m_printing;
    case Activity::Kind::idle:
        return m_idle;
    default:
        return m_busy;
    }
}

void PrintBar::clickDefault()
{
    // isVisibleTo(this) is false while the idle part is hidden or no printer is remembered, so
    // Return does nothing during a job.
    if (m_print->isVisibleTo(this) && m_print->isEnabled())
        m_print->click();
}

void PrintBar::chooseSize(int entry)
{
    // The item data holds a medium key; the custom entry's key matches no medium, so choosing it
    // leaves the batch alone.
    const QString key = m_sizeMenu->itemData(entry).toString();
    for (const Media& media : labelMedia()) {
        if (QString::fromStdString(media.key) == key) {
            m_batch.setLabel(media.mm());
            return;
        }
    }
}

void PrintBar::redraw()
{
    // The line shows the settings profile's name, but only once the model has a printer name.
    const bool remembered = m_model.printerName().has_value();
    m_printerLine->setText(
        remembered ? QString::fromStdString(Settings::profile().name()) : QStringLiteral("No printer yet"));
    redrawSizeMenu();
    m_sizeMenu->setEnabled(!m_model.busy());

    const Activity& activity = m_model.activity();
    // Only the part about to be shown is refreshed; a hidden idle part is brought up to date the
    // next time it is chosen.
    QWidget* shown = statePart();
    if (shown == m_printing) {
        m_progressLine->setText(progressTitle(activity.index(), activity.total()));
        m_progress->setValue(static_cast<int>(std::lround(activity.fraction() * 1000)));
    } else if (shown == m_busy) {
        m_statusLine->setText(QString::fromStdString(m_model.status().title));
    } else {
        redrawIdle();
    }
    // Shown last, after its texts and values are set.
    showPart(shown);
}

// The part that holds the focus hands it to the part shown in its place before it hides, so that the
// focus does not fall through to the sidebar: Print passes it to Stop, and Stop back to Print.
void PrintBar::showPart(QWidget* shown)
{
    QWidget* focused = QApplication::focusWidget();
    bool handOver = false;
    for (QWidget* part : { m_printing, m_busy, m_idle })
        handOver = handOver || (part != shown && focused && part->isAncestorOf(focused));
    // The new part is made visible before taking the focus, because a hidden widget cannot take
    // it. The old parts are hidden only after the focus has moved.
    shown->setVisible(true);
    if (handOver)
        focusTarget(shown)->setFocus(Qt::OtherFocusReason);
    for (QWidget* part : { m_printing, m_busy, m_idle })
        if (part != shown)
            part->setVisible(false);
}

QWidget* PrintBar::activityControl() const
{
    QWidget* part = statePart();
    return part == m_idle ? nullptr : focusTarget(part);
}

QWidget* PrintBar::focusTarget(QWidget* part) const
{
    if (part == m_printing)
        return m_stop;
    if (part == m_busy)
        return m_statusLine;
    // With no printer, Set Up is the target. With a printer but nothing selected, Print is
    // disabled and the copies stepper takes the focus.
    for (QWidget* button : { static_cast<QWidget*>(m_print), static_cast<QWidget*>(m_setUp) })
        if (button->isVisibleTo(this) && button->isEnabled())
            return button;
    return m_copies;
}

// The media in table order, and one more entry while the batch's size matches none of them.
void PrintBar::redrawSizeMenu()
{
    const QString key = currentKey(m_batch.label());
    const QString custom = key == customKey ? customName(m_batch.label()) : QString();
    const int mediaCount = static_cast<int>(labelMedia().size());
    // This is measured before the media are added; on the first call the menu is empty, so it is
    // false.
    const bool hasCustom = m_sizeMenu->count() > mediaCount;
    if (m_sizeMenu->count() < mediaCount) {
        for (const Media& media : labelMedia())
            m_sizeMenu->addItem(QString::fromStdString(displayName(media)), QString::fromStdString(media.key));
    }
    // The extra entry always sits at index mediaCount. It is dropped when the size now matches a
    // medium or its text no longer fits the size.
    if (hasCustom && (custom.isEmpty() || m_sizeMenu->itemText(mediaCount) != custom))
        m_sizeMenu->removeItem(mediaCount);
    // Re-added with the new text, so at most one custom entry exists.
    if (!custom.isEmpty() && m_sizeMenu->count() == mediaCount)
        m_sizeMenu->addItem(custom, customKey);
    m_sizeMenu->setCurrentIndex(m_sizeMenu->findData(key));
}

void PrintBar::redrawIdle()
{
    if (m_copies->value() != m_batch.copies())
        m_copies->setValue(m_batch.copies());
    const bool remembered = m_model.printerName().has_value();
    m_print->setVisible(remembered);
    m_setUp->setVisible(!remembered);
    // The title counts selected files times copies: 2 selected at 3 copies reads "Print 6 Labels".
    m_print->setText(printTitle(m_batch.selectedCount() * m_batch.copies()));
    m_print->setEnabled(m_batch.selectedCount() > 0 && !m_batch.isRendering());
}

void PrintBar::changeEvent(QEvent* event)
{
    // The brand colour is derived from the palette, so the bars are tinted again whenever the
    // palette changes.
    if (event->type() == QEvent::PaletteChange)
        tintProgress();
    QWidget::changeEvent(event);
}

// The progress and the spinner fill in the brand colour, as the window's tint.
void PrintBar::tintProgress()
{
    for (QProgressBar* bar : { m_progress, m_spinner }) {
        QPalette tinted = bar->palette();
        // The colour comes from the bar's palette, not the progress bar's own, whose Highlight is
        // being replaced.
        tinted.setColor(QPalette::Highlight, Color::brand(palette()));
        bar->setPalette(tinted);
    }
}

void PrintBar::paintEvent(QPaintEvent*)
{
    // The bar's material: the window colour shaded a little, under a one-pixel divider.
    QPainter painter(this);
    const QColor window = palette().color(QPalette::Window);
    // A dark look is lightened by 12 %, a light one darkened by 4 %.
    painter.fillRect(rect(), Color::isDark(palette()) ? window.lighter(112) : window.darker(104));
    painter.fillRect(QRect(0, 0, width(), 1), Colors::withOpacity(palette().color(QPalette::WindowText), 0.15));
}

} // namespace dotwren
