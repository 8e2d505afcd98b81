/*
 * Builds the assistant's window content: a status band on top, then a caption, heading and the
 * current step's view, then a footer row of buttons, with dividers between. Each changed() from
 * the model asks a RedrawCoalescer for a refresh instead of redrawing at once. refresh() builds a
 * new step view only when the step changes; otherwise it updates the step view and footer in
 * place, passing the focus on when a pressed button goes away or greys out. Footer rows are
 * described as FooterItems and the buttons are rebuilt only when their text or roles differ;
 * Return and Escape click the current default and cancel buttons.
 */
#include "app/wizard/WizardView.h"

#include "app/kit/AccessibleHeading.h"
#include "app/kit/Divider.h"
#include "app/kit/FocusSuccession.h"
#include "app/kit/RedrawCoalescer.h"
#include "app/kit/UiFont.h"
#include "app/models/Color.h"
#include "app/wizard/StripBackground.h"
#include "app/wizard/WizardModel.h"
#include "app/wizard/steps/AddStep.h"
#include "app/wizard/steps/ConnectStep.h"
#include "app/wizard/steps/DoneStep.h"
#include "app/wizard/steps/LabelsStep.h"
#include "app/wizard/steps/StatusStrip.h"
#include "app/wizard/steps/TestStep.h"
#include "app/wizard/steps/WelcomeStep.h"
#include "jobs/system/SystemSettings.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace dotwren {

namespace {

// The buttons' minimum height; the footer is fixed at this plus 28 for its 14-pixel top and bottom
// margins, 58 in all.
constexpr int largeControlHeight = 30;

// The status band's background, in the look of the moment.
class Band : public QWidget {
protected:
    // The colour is taken from the palette at each paint, so a switch between light and dark needs
    // no other handling.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), stripBackground(palette())); }
};

WizardView::FooterItem spacer()
{
    WizardView::FooterItem item;
    item.spacer = true;
    return item;
}

WizardView::FooterItem button(const QString& text, std::function<void()> action)
{
    WizardView::FooterItem item;
    item.text = text;
    item.action = std::move(action);
    return item;
}

WizardView::FooterItem primaryButton(const QString& text, std::function<void()> action)
{
    auto item = button(text, std::move(action));
    item.isDefault = true;
    return item;
}

WizardView::FooterItem escapeButton(const QString& text, std::function<void()> action)
{
    auto item = button(text, std::move(action));
    item.isCancel = true;
    return item;
}

// A primary button shown greyed while something runs.
WizardView::FooterItem inactive(const QString& text)
{
    // It carries no action, so a click would do nothing even if it were enabled.
    auto item = button(text, {});
    item.enabled = false;
    return item;
}

std::vector<WizardView::FooterItem> connectButtons(WizardModel& model)
{
    // The Failed case is whatever remains after the five checks; it shows the settings button only
    // for the Bluetooth and privacy recoveries, before Try Again.
    const auto& state = model.connect().value;
    const auto search = [&model] { model.startSearch(); };
    if (std::holds_alternative<ConnectState::Idle>(state))
        return { primaryButton("Find My Printer", search) };
    if (std::holds_alternative<ConnectState::Searching>(state))
        return { escapeButton("Stop", [&model] { model.searchCancelled = true; }) };
    if (std::holds_alternative<ConnectState::Found>(state))
        return { button("Search Again", search), primaryButton("Use This Printer", [&model] { model.useSelected(); }) };
    if (std::holds_alternative<ConnectState::Connecting>(state))
        return { inactive("Use This Printer") };
    if (std::holds_alternative<ConnectState::Connected>(state))
        return { button("Use Another Printer", search), primaryButton("Continue", [&model] { model.next(); }) };
    std::vector<WizardView::FooterItem> buttons;
    const Recovery recovery = std::get<ConnectState::Failed>(state).recovery;
    if (recovery == Recovery::openBluetoothSettings || recovery == Recovery::openPrivacySettings)
        buttons.push_back(
            button(QString::fromStdString(*recovery.buttonTitle()), [recovery] { SystemSettings::open(recovery); }));
    buttons.push_back(primaryButton("Try Again", search));
    return buttons;
}

std::vector<WizardView::FooterItem> addButtons(WizardModel& model)
{
    const auto& state = model.add().value;
    const auto add = [&model] { model.addPrinter(); };
    if (std::holds_alternative<AddState::Idle>(state))
        return { primaryButton("Add Printer…", add) };
    if (std::holds_alternative<AddState::Waiting>(state))
        return { inactive("Add Printer…") };
    if (std::holds_alternative<AddState::Added>(state))
        return { primaryButton("Continue", [&model] { model.next(); }) };
    // Cancelled and Failed share this row: Skip moves on without a queue, Try Again runs
    // addPrinter() again.
    return { button("Skip", [&model] { model.next(); }), primaryButton("Try Again", add) };
}

std::vector<WizardView::FooterItem> testButtons(WizardModel& model)
{
    const auto& state = model.test().value;
    const auto print = [&model] { model.printTest(); };
    if (std::holds_alternative<TestState::Idle>(state))
        return { button("Skip", [&model] { model.next(); }), primaryButton("Print Test Label", print) };
    if (std::holds_alternative<TestState::Printing>(state))
        return { inactive("Print Test Label") };
    if (std::holds_alternative<TestState::Ask>(state))
        return {
            button("Nothing Came Out", [&model] { model.answerNothingCameOut(); }),
            button("Too Light", [&model] { model.answerTooLight(); }),
            button("Too Dark", [&model] { model.answerTooDark(); }),
            primaryButton("Looks Good", [&model] { model.answerLooksGood(); }),
        };
    // Adjusted, Nothing and Failed all fall here and offer a reprint; after a darkness change that
    // is how the user checks it.
    return { button("Skip", [&model] { model.next(); }), primaryButton("Print Again", print) };
}

} // namespace

WizardView::WizardView(WizardModel& model, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_redraw(new RedrawCoalescer(this, [this] { refresh(); }))
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* band = new Band;
    band->setObjectName("band");
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(32, 22, 32, 18);
    m_strip = new StatusStrip(model);
    bandLayout->addWidget(m_strip, 0, Qt::AlignHCenter);
    root->addWidget(band);
    root->addWidget(new Divider);
    buildStepArea(root);
    root->addWidget(new Divider);
    buildFooter(root);
    buildShortcuts();
    tint();

    connect(&model, &WizardModel::changed, m_redraw, [this] { requestRefresh(); });
    // The first refresh shows the model as it stands, since changed() fires only on later changes.
    refresh();
}

void WizardView::buildStepArea(QVBoxLayout* root)
{
    auto* area = new QWidget;
    area->setObjectName("stepArea");
    m_stepArea = new QVBoxLayout(area);
    m_stepArea->setContentsMargins(32, 20, 32, 0);
    m_stepArea->setSpacing(12);
    m_caption = new QLabel;
    m_caption->setObjectName("caption");
    m_caption->setFont(uiFont(12, QFont::Medium));
    m_caption->setForegroundRole(QPalette::PlaceholderText);
    m_heading = new QLabel;
    m_heading->setObjectName("heading");
    m_heading->setFont(uiFont(22, QFont::DemiBold));
    m_heading->setWordWrap(true);
    m_heading->setTextFormat(Qt::PlainText);
    markAsHeading(m_heading);
    // Focusable for the screen reader's sake, but no Tab stop.
    m_heading->setFocusPolicy(Qt::ClickFocus);
    m_stepArea->addWidget(m_caption);
    m_stepArea->addWidget(m_heading);
    // The stretch stays last: showStep() inserts each step view at index 2, between the heading
    // and this stretch.
    m_stepArea->addStretch(1);
    root->addWidget(area, 1);
}

void WizardView::buildFooter(QVBoxLayout* root)
{
    auto* footer = new QWidget;
    footer->setObjectName("footer");
    m_footer = new QHBoxLayout(footer);
    m_footer->setContentsMargins(20, 14, 20, 14);
    m_footer->setSpacing(10);
    // The buttons themselves are added later, by showFooter().
    footer->setFixedHeight(largeControlHeight + 28);
    root->addWidget(footer);
}

// Return and Escape act on the footer's default and cancel buttons, in every step the window shows.
void WizardView::buildShortcuts()
{
    // Both Return and the keypad Enter click the default button; the window context lets them fire
    // wherever the focus is in the window.
    for (const auto key : { Qt::Key_Return, Qt::Key_Enter }) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] { trigger(m_defaultButton); });
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, [this] { trigger(m_cancelButton); });
}

void WizardView::trigger(QPushButton* button)
{
    // Null when the row has no button of that role, and a greyed button ignores the key, so Return
    // while Use This Printer is greyed does nothing.
    if (button && button->isEnabled())
        button->click();
}

QString WizardView::caption(WizardStep step)
{
    const auto number = step.number();
    // The labels step, number 2, reads "Step 2 of 4"; welcome and done get an empty caption, which
    // refresh() hides.
    return number ? QString("Step %1 of 4").arg(*number) : QString();
}

QString WizardView::heading(const WizardModel& model)
{
    // Headings follow the step's inner state so the news reaches the screen reader; failures use
    // the error's own title, and Found reads "Found your printer" for one device and "Which
    // printer is yours?" for several.
    switch (model.step()) {
    case WizardStep::welcome:
        return "Print labels from any app";
    case WizardStep::connect: {
        const auto& state = model.connect().value;
        if (std::holds_alternative<ConnectState::Idle>(state))
            return "Turn on your printer";
        if (std::holds_alternative<ConnectState::Searching>(state))
            return "Looking for your printer…";
        if (const auto* found = std::get_if<ConnectState::Found>(&state))
            return found->devices.size() == 1 ? "Found your printer" : "Which printer is yours?";
        if (std::holds_alternative<ConnectState::Connecting>(state))
            return "Connecting…";
        if (std::holds_alternative<ConnectState::Connected>(state))
            return "Your printer is connected";
        return QString::fromStdString(std::get<ConnectState::Failed>(state).title);
    }
    case WizardStep::labels:
        return "Which labels are in your printer?";
    case WizardStep::add: {
        const auto& state = model.add().value;
        if (std::holds_alternative<AddState::Added>(state))
            return "Added to your computer";
        if (std::holds_alternative<AddState::Cancelled>(state))
            return "The printer wasn’t added";
        if (std::holds_alternative<AddState::Failed>(state))
            return "The printer couldn’t be added";
        return "Add the printer to your computer";
    }
    case WizardStep::test: {
        const auto& state = model.test().value;
        if (std::holds_alternative<TestState::Idle>(state))
            return "Print a test label";
        if (std::holds_alternative<TestState::Printing>(state))
            return "Printing a test label…";
        if (std::holds_alternative<TestState::Nothing>(state))
            return "Nothing came out?";
        if (const auto* failed = std::get_if<TestState::Failed>(&state))
            return QString::fromStdString(failed->title);
        // Ask and Adjusted both land here.
        return "How does it look?";
    }
    case WizardStep::done:
        return "You’re all set";
    }
    return {};
}

std::vector<WizardView::FooterItem> WizardView::footer(WizardModel& model, const std::function<void()>& closeWindow)
{
    const auto back = [&model] { model.back(); };
    std::vector<FooterItem> row;
    const auto append = [&row](std::vector<FooterItem> items) { row.insert(row.end(), items.begin(), items.end()); };
    switch (model.step()) {
    case WizardStep::welcome:
        return { spacer(), escapeButton("Set Up Later", closeWindow),
            primaryButton("Get Started", [&model] { model.next(); }) };
    case WizardStep::connect:
        row = { button("Back",
                    [&model] {
                        // Back also raises the cancel flag, so a running search's result returns
                        // the state to Idle instead of showing a list when the user comes back.
                        model.searchCancelled = true;
                        model.back();
                    }),
            spacer() };
        append(connectButtons(model));
        return row;
    case WizardStep::labels:
        return { button("Back", back), spacer(), primaryButton("Continue", [&model] {
                    model.saveLabel();
                    model.next();
                }) };
    case WizardStep::add:
        row = { button("Back", back), spacer() };
        // Back is greyed while the queue is being added or the test label sent, so the step cannot
        // be left with that work running.
        row.front().enabled = !std::holds_alternative<AddState::Waiting>(model.add().value);
        append(addButtons(model));
        return row;
    case WizardStep::test:
        row = { button("Back", back), spacer() };
        row.front().enabled = !std::holds_alternative<TestState::Printing>(model.test().value);
        append(testButtons(model));
        return row;
    case WizardStep::done:
        return { spacer(), primaryButton("Done", [&model] { model.finish(); }) };
    }
    return row;
}

void WizardView::refresh()
{
    m_strip->refresh();
    const QString captionText = caption(m_model.step());
    m_caption->setText(captionText);
    m_caption->setVisible(!captionText.isEmpty());
    const QString headingText = heading(m_model);
    // Compared before it is set, so a new heading for the same step can take the focus below.
    const bool headingChanged = headingText != m_heading->text();
    m_heading->setText(headingText);
    // A new step rebuilds the view and footer and returns early: showStep() focuses the heading
    // itself.
    if (m_shownStep != m_model.step()) {
        showStep();
        showFooter();
        return;
    }
    m_stepView->refresh();
    QWidget* footerPart = m_footer->parentWidget();
    // Taken before the footer changes, so it knows which button held the focus.
    FocusSuccession focus(footerPart);
    showFooter();
    // A button that goes away or greys out takes the focus with it: the keyboard and the screen reader
    // go on from what changed, the new heading or the button in the pressed one's place.
    focus.handOver(this, [this, footerPart, headingChanged](const FocusSuccession& held) {
        if (headingChanged)
            return QList<QWidget*> { m_heading };
        return QList<QWidget*> { held.namesakeIn(footerPart), m_defaultButton,
            FocusSuccession::firstControlIn(footerPart), m_heading };
    });
    // A heading that already holds the focus would not be read again, so it is announced once
    // more.
    if (headingChanged && m_heading->hasFocus())
        focusHeading();
}

void WizardView::requestRefresh() { m_redraw->request(); }

// A new step gets a new view, built from the model as it is now.
void WizardView::showStep()
{
    m_shownStep = m_model.step();
    // Deleting the old view also takes it out of the layout before the new one takes index 2.
    delete m_stepView;
    switch (m_model.step()) {
    case WizardStep::welcome:
        m_stepView = new WelcomeStep;
        break;
    case WizardStep::connect:
        m_stepView = new ConnectStep(m_model);
        break;
    case WizardStep::labels:
        m_stepView = new LabelsStep(m_model);
        break;
    case WizardStep::add:
        m_stepView = new AddStep(m_model);
        break;
    case WizardStep::test:
        m_stepView = new TestStep(m_model);
        break;
    case WizardStep::done:
        m_stepView = new DoneStep(m_model);
        break;
    }
    m_stepView->setObjectName("stepView");
    m_stepArea->insertWidget(2, m_stepView);
    // Tab goes from the heading into the step's own controls.
    QWidget::setTabOrder(m_heading, m_stepView);
    focusHeading();
}

// Screen readers follow the keyboard focus: the new step's heading takes it, so that it is read first and
// Tab goes on into the step. A heading that holds the focus already is announced again.
void WizardView::focusHeading()
{
    if (m_heading->hasFocus())
        announceFocus(m_heading);
    else
        m_heading->setFocus(Qt::OtherFocusReason);
}

// The buttons are made again only when the row shows other buttons, so focus stays where it was.
void WizardView::showFooter()
{
    auto items = footer(m_model, [this] { window()->close(); });
    // Only text, roles and spacers are compared: enablement is set below on the kept buttons, and
    // actions are looked up by index at click time, so a row whose actions alone changed keeps its
    // buttons.
    const auto sameButtons = [&] {
        if (items.size() != m_footerItems.size())
            return false;
        for (std::size_t index = 0; index < items.size(); ++index) {
            const auto& now = items[index];
            const auto& was = m_footerItems[index];
            if (now.spacer != was.spacer || now.text != was.text || now.isDefault != was.isDefault
                || now.isCancel != was.isCancel)
                return false;
        }
        return true;
    };
    if (!sameButtons()) {
        FocusSuccession(m_footer->parentWidget()).release();
        while (QLayoutItem* item = m_footer->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        m_footerButtons.clear();
        m_defaultButton = m_cancelButton = nullptr;
        for (std::size_t index = 0; index < items.size(); ++index) {
            if (items[index].spacer) {
                m_footer->addStretch(1);
                continue;
            }
            auto* pushButton = new QPushButton(items[index].text);
            pushButton->setFont(uiFont(13));
            pushButton->setMinimumHeight(largeControlHeight);
            pushButton->setMinimumWidth(80);
            pushButton->setDefault(items[index].isDefault);
            pushButton->setAutoDefault(false);
            // Only the index is captured, so a kept button runs whatever action the current row
            // holds at that place.
            connect(pushButton, &QPushButton::clicked, this, [this, index] {
                // The action of the row as it is when clicked.
                if (index < m_footerItems.size() && m_footerItems[index].action)
                    m_footerItems[index].action();
            });
            if (items[index].isDefault)
                m_defaultButton = pushButton;
            if (items[index].isCancel)
                m_cancelButton = pushButton;
            m_footerButtons.push_back(pushButton);
            m_footer->addWidget(pushButton);
        }
    }
    m_footerItems = std::move(items);
    // Walks the buttons in step with the non-spacer items, which holds because the buttons were
    // built from a row of the same shape.
    std::size_t buttonIndex = 0;
    for (const auto& item : m_footerItems) {
        if (item.spacer)
            continue;
        QPushButton* button = m_footerButtons[buttonIndex++];
        // Qt would pass the focus of a button greyed out on along the Tab chain.
        if (!item.enabled && button->hasFocus())
            button->clearFocus();
        button->setEnabled(item.enabled);
    }
}

std::vector<QPushButton*> WizardView::footerButtons() const { return m_footerButtons; }

// The window the view was put in after it was built starts on the heading too.
void WizardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    focusHeading();
}

void WizardView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // A change of look gives a new palette, whose highlight is tinted again.
    if (event->type() == QEvent::PaletteChange)
        tint();
}

// The brand colour marks the selection, the default button and the ticked controls.
void WizardView::tint()
{
    const QColor brand = Color::brand(palette());
    const QColor onBrand = Color::onBrand(palette());
    // Returning early when both colours match also stops the PaletteChange that setPalette() sends
    // from tinting again without end.
    if (palette().color(QPalette::Highlight) == brand && palette().color(QPalette::HighlightedText) == onBrand)
        return;
    QPalette tinted = palette();
    tinted.setColor(QPalette::Highlight, brand);
    tinted.setColor(QPalette::HighlightedText, onBrand);
    setPalette(tinted);
}

} // namespace dotwren
