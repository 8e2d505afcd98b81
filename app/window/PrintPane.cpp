/*
 * The Print pane stacks three parts: a notice area on top, content that switches between the
 * empty-batch view and the label grid, and the print bar at the bottom. A drop highlight lies over
 * the content. Model signals request coalesced redraws, one for the notice and one for the
 * content. Printing goes through a confirmation when the last batch was interrupted. A drag that
 * carries local files lights the highlight, and a drop hands its data to loadDroppedFiles.
 */
#include "app/window/PrintPane.h"

#include "app/kit/Colors.h"
#include "app/kit/FocusSuccession.h"
#include "app/kit/RecoveryHook.h"
#include "app/kit/RedrawCoalescer.h"
#include "app/models/AppModel.h"
#include "app/models/DroppedFiles.h"
#include "app/window/batch/DropHighlight.h"
#include "app/window/batch/EmptyBatch.h"
#include "app/window/batch/LabelGrid.h"
#include "app/window/batch/PrintBar.h"
#include "jobs/status/StatusCenter.h"

#include <QDragEnterEvent>
#include <QGridLayout>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace dotwren {

namespace {

const QString warningSymbol = QStringLiteral("exclamationmark.triangle.fill");

// Only drags that carry at least one file of this computer are taken; text, images from a browser and
// remote addresses are refused.
bool carriesLocalFile(const QMimeData* data)
{
    // Null data or data without URLs is refused before any URL is looked at.
    if (!data || !data->hasUrls())
        return false;
    const QList<QUrl> urls = data->urls();
    // One local file is enough to take the drag; sorting out the rest is left to the drop.
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

} // namespace

PrintPane::PrintPane(AppModel& model, BatchModel& batch, std::function<void()> chooseFiles, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_batch(batch)
    , m_noticeRedraw(new RedrawCoalescer(this, [this] { redrawNotice(); }))
    , m_contentRedraw(new RedrawCoalescer(this, [this] { redrawContent(); }))
    , m_noticeArea(new QVBoxLayout)
    , m_content(new QStackedWidget(this))
    , m_empty(new EmptyBatch(
          std::move(chooseFiles), [this] { m_batch.addTestLabel(); }, this))
    , m_grid(new LabelGrid(batch, this))
    , m_highlight(new DropHighlight(this))
    , m_bar(new PrintBar(
          model, batch, [this] { print(); }, this))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    // A top margin of 0 here; redrawNotice gives it 12 only while a notice shows.
    m_noticeArea->setContentsMargins(0, 0, 0, 0);
    stack->addLayout(m_noticeArea);

    // The highlight lies over the content in the same cell.
    auto* content = new QGridLayout;
    content->setContentsMargins(0, 0, 0, 0);
    m_content->addWidget(m_empty);
    m_content->addWidget(m_grid);
    content->addWidget(m_content, 0, 0);
    // Placed in the same cell as the content, so it covers it; it stays hidden until a drag
    // arrives.
    content->addWidget(m_highlight, 0, 0);
    m_highlight->hide();
    stack->addLayout(content, 1);
    stack->addWidget(m_bar);

    setAcceptDrops(true);
    // The grid and its viewport refuse drops, so drag events pass up to this pane, which handles
    // them in one place.
    m_grid->setAcceptDrops(false);
    m_grid->viewport()->setAcceptDrops(false);

    // Return prints, as the window's default action.
    for (const QKeySequence& key : { QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter) })
        connect(new QShortcut(key, this), &QShortcut::activated, m_bar, &PrintBar::clickDefault);

    // Several signals feed one coalescer, so a burst of model changes gives one redraw.
    connect(&m_model, &AppModel::activityChanged, m_noticeRedraw, [this] { m_noticeRedraw->request(); });
    connect(&m_model, &AppModel::lastErrorChanged, m_noticeRedraw, [this] { m_noticeRedraw->request(); });
    connect(&m_batch, &BatchModel::interruptedChanged, m_noticeRedraw, [this] { m_noticeRedraw->request(); });
    connect(&m_batch, &BatchModel::filesChanged, m_contentRedraw, [this] { m_contentRedraw->request(); });
    connect(&m_batch, &BatchModel::labelChanged, m_contentRedraw, [this] { m_contentRedraw->request(); });
    // Drawn directly once, so the pane is complete when it is constructed.
    redrawNotice();
    redrawContent();
}

QWidget* PrintPane::content() const { return m_content->currentWidget(); }

bool PrintPane::dropTargeted() const { return !m_highlight->isHidden(); }

QMessageBox* PrintPane::reprintConfirmation() const { return m_confirmation; }

void PrintPane::print()
{
    // An interrupted batch may already have printed some labels, so it asks first instead of
    // sending the batch.
    if (m_batch.interrupted())
        confirmReprint();
    else
        m_batch.printLabels();
}

void PrintPane::confirmReprint()
{
    // While a confirmation is referenced, a second print request does nothing.
    if (m_confirmation)
        return;
    auto* box = new QMessageBox(this);
    box->setWindowTitle(QStringLiteral("Check the paper first"));
    box->setText(QStringLiteral("Check the paper first"));
    box->setInformativeText(QStringLiteral("The last batch stopped part way and may have printed some labels. Printing "
                                           "again sends every selected label."));
    QPushButton* goBack = box->addButton(QStringLiteral("Go Back"), QMessageBox::RejectRole);
    QPushButton* send = box->addButton(QStringLiteral("Send Selected Labels"), QMessageBox::AcceptRole);
    // Return must never send a duplicate batch by accident.
    box->setDefaultButton(goBack);
    box->setEscapeButton(goBack);
    // Window-modal and opened with open(), so this returns at once and the answer arrives through
    // buttonClicked.
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::buttonClicked, this, [this, send](QAbstractButton* button) {
        // Only Send prints; Go Back, Escape or closing the box sends nothing.
        if (button == send)
            m_batch.printLabels();
    });
    m_confirmation = box;
    box->open();
}

// No notice while anything runs; else the last error, else a batch that stopped part way.
std::optional<PrintPane::NoticeContent> PrintPane::chooseNotice() const
{
    // Order matters: busy hides every notice, and an error outranks an interrupted batch.
    if (m_model.busy())
        return std::nullopt;
    if (const std::optional<UserError>& error = m_model.lastError())
        return NoticeContent { QString::fromStdString(error->title), QString::fromStdString(error->message),
            recoveryAction(*error), true };
    if (m_batch.interrupted())
        return NoticeContent { QStringLiteral("Check the paper"),
            QStringLiteral("The last batch stopped part way. Some labels may already be printed."), std::nullopt,
            false };
    return std::nullopt;
}

std::optional<Notice::Action> PrintPane::recoveryAction(const UserError& error) const
{
    const std::optional<std::string> title = error.recovery.buttonTitle();
    // A recovery without a button title gives a notice with no action button.
    if (!title)
        return std::nullopt;
    // Copied into the closure, so the action does not depend on the error it came from.
    const Recovery recovery = error.recovery;
    return Notice::Action { QString::fromStdString(*title), [recovery] { runRecovery(recovery); } };
}

void PrintPane::redrawNotice()
{
    const std::optional<NoticeContent> chosen = chooseNotice();
    // Title, message, action title and dismissability are joined with newlines into the key; it is
    // empty when nothing shows, so a redraw with unchanged content keeps the notice and its focus.
    const QString key = chosen ? chosen->title + '\n' + chosen->message + '\n'
            + (chosen->action ? chosen->action->title : QString()) + '\n' + QString::number(chosen->dismissable)
                               : QString();
    if (key == m_noticeKey)
        return;
    m_noticeKey = key;
    // The focus hold is taken on the old notice before it is deleted, so the candidates below can
    // receive the focus afterwards.
    FocusSuccession focus(m_notice);
    focus.release();
    delete m_notice;
    m_notice = nullptr;
    m_noticeArea->setContentsMargins(0, chosen ? 12 : 0, 0, 0);
    // The notice's own button goes with it: the keyboard follows what it started (Stop for a print tried
    // again), else goes on to what was under the notice.
    focus.handOver(this, [this](const FocusSuccession& held) {
        // Candidates in order of preference: a same-named control in the new notice, the bar's
        // activity control, then the first control of the content, then the first control of the
        // bar.
        return QList<QWidget*> { held.namesakeIn(m_notice), m_bar->activityControl(),
            FocusSuccession::firstControlIn(content()), FocusSuccession::firstControlIn(m_bar) };
    });
    // With nothing to show, the old notice is gone and no new one is made.
    if (!chosen)
        return;
    std::function<void()> dismiss;
    if (chosen->dismissable)
        dismiss = [] {
            // Dismissing clears the last error in the shared StatusCenter; the notice itself is
            // not deleted here.
            StatusCenter::shared().update([](StatusCenter::Snapshot& snapshot) { snapshot.lastError.reset(); });
        };
    m_notice = new Notice(warningSymbol, Colors::orange(palette()), chosen->title, chosen->message, chosen->action,
        std::move(dismiss), this);
    m_noticeArea->addWidget(m_notice);
    // Called after the notice is added, once its buttons are in the focus chain.
    putNoticeFirstInTabOrder();
}

// A new notice's buttons join the end of the window's Tab order, behind the print bar. It is read above the
// content, so they move to where the pane starts: after the stop before the pane (the sidebar's).
void PrintPane::putNoticeFirstInTabOrder()
{
    const auto isStop
        = [](const QWidget* widget) { return (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy(); };
    QList<QWidget*> noticeStops;
    // Walks the whole focus chain once and collects the notice's descendants in chain order.
    for (QWidget* widget = m_notice->nextInFocusChain(); widget != m_notice; widget = widget->nextInFocusChain())
        if (m_notice->isAncestorOf(widget) && isStop(widget))
            noticeStops << widget;
    QWidget* before = nullptr;
    // Walks backwards from the pane to the nearest stop outside it, and stops on reaching the pane
    // again.
    for (QWidget* widget = previousInFocusChain(); widget != this && !before; widget = widget->previousInFocusChain())
        if (!isAncestorOf(widget) && isStop(widget))
            before = widget;
    // With no stop before the pane, the order is left as it is.
    if (!before)
        return;
    for (QWidget* stop : noticeStops) {
        // Chains each stop after the one before: with sidebar stop S, action A and dismiss D, this
        // sets S→A and then A→D.
        QWidget::setTabOrder(before, stop);
        before = stop;
    }
}

void PrintPane::redrawContent()
{
    // Reloaded on every change, including when the empty view will be shown.
    m_grid->reload();
    const bool empty = m_batch.files().empty();
    // The next batch starts at its first tile, not where the last one was left.
    if (empty)
        m_grid->scrollToTop();
    // The cast gives the two branches one pointer type.
    m_content->setCurrentWidget(empty ? static_cast<QWidget*>(m_empty) : m_grid);
}

void PrintPane::setDropTargeted(bool targeted)
{
    m_highlight->setVisible(targeted);
    // Raised so it paints above the stacked content that shares its cell.
    if (targeted)
        m_highlight->raise();
}

// Entering and moving drags are answered alike: files of this computer light the highlight up.
void PrintPane::offerDrag(QDragMoveEvent* event)
{
    if (!carriesLocalFile(event->mimeData())) {
        event->ignore();
        return;
    }
    // A refused drag is ignored and leaves the highlight as it was; an accepted one takes the
    // proposed action.
    event->acceptProposedAction();
    setDropTargeted(true);
}

void PrintPane::dragEnterEvent(QDragEnterEvent* event) { offerDrag(event); }

void PrintPane::dragMoveEvent(QDragMoveEvent* event) { offerDrag(event); }

void PrintPane::dragLeaveEvent(QDragLeaveEvent* event)
{
    // Leaving always hides the highlight, whatever the drag carried.
    setDropTargeted(false);
    event->accept();
}

void PrintPane::dropEvent(QDropEvent* event)
{
    setDropTargeted(false);
    // The guarded pointer makes a callback that runs after the batch is destroyed add nothing.
    QPointer<BatchModel> batch(&m_batch);
    // The drop counts only when there is mime data and loadDroppedFiles returns true.
    const bool accepted = event->mimeData() && loadDroppedFiles(*event->mimeData(), [batch](QList<QUrl> urls) {
        if (batch)
            batch->add(urls);
    });
    if (accepted)
        event->acceptProposedAction();
    else
        event->ignore();
}

} // namespace dotwren
