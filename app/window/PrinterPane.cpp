/*
 * Builds the printer pane once as four form sections, then keeps it in step with the app model,
 * the assistant's model and the settings: each of their change signals, and each show, asks a
 * RedrawCoalescer for a redraw. redraw() sets footers, the apps row and the login switch directly.
 * It rebuilds the Connection and Nearby sections only when a text key summing up what they show
 * differs from the last key drawn, so unchanged state keeps its widgets and the keyboard focus.
 * Around each rebuild a FocusSuccession is taken on the section and later handed to the first
 * usable widget in a list of successors. failure() merges the assistant's failed connection and
 * the model's last error into one problem, which the remembered printer's row shows.
 */
#include "app/window/PrinterPane.h"

#include "app/actions/PrinterActions.h"
#include "app/kit/Colors.h"
#include "app/kit/FocusSuccession.h"
#include "app/kit/RedrawCoalescer.h"
#include "app/kit/Symbol.h"
#include "app/kit/SymbolView.h"
#include "app/kit/UiFont.h"
#include "app/models/AppModel.h"
#include "app/models/Color.h"
#include "app/window/form/FormRow.h"
#include "app/window/form/FormSection.h"
#include "app/window/form/NearbyPrinterRow.h"
#include "app/window/form/RowLabel.h"
#include "app/window/form/SwitchToggle.h"
#include "app/wizard/AssistantLink.h"
#include "app/wizard/WizardModel.h"
#include "core/settings/Settings.h"
#include "jobs/system/Setup.h"
#include "jobs/system/SystemSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace dotwren {

namespace {

// Shared by the remembered row and the failed search row, so both kinds of problem look alike.
const QString problemSymbol = QStringLiteral("exclamationmark.triangle.fill");

// The name of the printer remembered for the current model; none unless both its id and name are stored.
std::optional<QString> rememberedName()
{
    const std::optional<std::string> name = Settings::printerName();
    if (!Settings::printerID() || !name)
        return std::nullopt;
    return QString::fromStdString(*name);
}

QPushButton* actionButton(const QString& title, std::function<void()> action)
{
    auto* button = new QPushButton(title);
    button->setFont(uiFont(13));
    // The button is the connection's context, so the slot and the moved action are dropped
    // together with the button when a section is rebuilt.
    QObject::connect(button, &QPushButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

// Only the recoveries that open the desktop's settings get a button of their own.
QPushButton* recoveryButton(Recovery recovery)
{
    if (recovery != Recovery::openBluetoothSettings && recovery != Recovery::openPrivacySettings)
        return nullptr;
    // The recovery is captured by value, so the button opens the page it was made for even after
    // the pane's state moves on.
    return actionButton(
        QString::fromStdString(*recovery.buttonTitle()), [recovery] { SystemSettings::open(recovery); });
}

// A symbol beside a row label, as the leading side of a row.
QWidget* iconLabel(const QString& symbol, SymbolView::Tint tint, RowLabel* label)
{
    // The layout reparents the label into the widget; stretch 1 gives the label all width left
    // beside the 16-pixel icon.
    auto* widget = new QWidget;
    auto* row = new QHBoxLayout(widget);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* icon = new SymbolView(symbol, 16, widget);
    icon->setObjectName(QStringLiteral("icon"));
    icon->setTint(std::move(tint));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(label, 1);
    return widget;
}

// Plain functions of the palette, passed to iconLabel as tints.
QColor orange(const QPalette& palette) { return Colors::orange(palette); }

QColor brand(const QPalette& palette) { return Color::brand(palette); }

QColor secondary(const QPalette& palette) { return Colors::secondary(palette); }

// A small spinner beside a text, 10 apart.
QWidget* busyLine(const QString& text, QHBoxLayout*& row)
{
    auto* widget = new QWidget;
    row = new QHBoxLayout(widget);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    auto* spinner = new QProgressBar(widget);
    // A range of 0 to 0 makes QProgressBar show a busy indicator rather than a percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(40, 8);
    row->addWidget(spinner, 0, Qt::AlignVCenter);
    auto* label = new QLabel(text, widget);
    label->setFont(uiFont(13));
    row->addWidget(label, 0, Qt::AlignVCenter);
    return widget;
}

} // namespace

PrinterPane::PrinterPane(AppModel& model, WizardModel& printer, QWidget* parent)
    : GroupedForm(parent)
    , m_model(model)
    , m_printer(printer)
    , m_redraw(new RedrawCoalescer(this, [this] { redraw(); }))
{
    buildModelSection();
    m_connection = new FormSection(QStringLiteral("Connection"));
    // Holds the focus, for the screen reader to read, while the section's buttons are away or greyed out;
    // no Tab stop.
    m_connection->header()->setFocusPolicy(Qt::ClickFocus);
    addSection(m_connection);
    m_nearby = new FormSection(QStringLiteral("Nearby printers"));
    addSection(m_nearby);
    buildAppsSection();

    // Signals request a redraw rather than redrawing directly. With the coalescer as context, the
    // connections end when it is destroyed.
    const auto request = [this] { m_redraw->request(); };
    for (const auto signal : { &AppModel::activityChanged, &AppModel::lastErrorChanged, &AppModel::statusChanged,
             &AppModel::installedChanged, &AppModel::openAtLoginChanged })
        connect(&m_model, signal, m_redraw, request);
    connect(&m_printer, &WizardModel::changed, m_redraw, request);
    // The first redraw is immediate so the pane is filled before it is shown. The connection key
    // is never empty, so this first call always builds the Connection section.
    redraw();
}

// The remembered printer lives in the settings, which tell no one when they change: each time the pane is
// shown again it reads them afresh.
void PrinterPane::showEvent(QShowEvent* event)
{
    m_redraw->request();
    GroupedForm::showEvent(event);
}

void PrinterPane::buildModelSection()
{
    m_modelSection = new FormSection(QStringLiteral("Model"));
    auto* title = new QLabel(QStringLiteral("Printer model"));
    title->setFont(uiFont(13));
    m_profilePicker = new ProfilePicker(m_printer, title->text());
    title->setBuddy(m_profilePicker);
    // Choosing a model redraws at once, without going through the coalescer, so the footers and
    // the search row switch with the choice.
    connect(m_profilePicker, &ProfilePicker::chosen, this, &PrinterPane::redraw);
    auto* row = new FormRow(title);
    row->addControl(m_profilePicker);
    m_modelSection->addRow(row);
    addSection(m_modelSection);
}

void PrinterPane::buildAppsSection()
{
    m_apps = new FormSection(QStringLiteral("Print from any app"));
    m_apps->setFooter(QStringLiteral("Choose it with Ctrl+P. Pages on A4 or Letter are fitted to your labels."));
    m_queueLabel = new RowLabel(QStringLiteral("System printers"), QStringLiteral(" "));
    auto* queue = new FormRow(m_queueLabel);
    m_queueAdded = new QLabel(QStringLiteral("Added"));
    m_queueAdded->setFont(uiFont(13));
    m_queueAdded->setForegroundRole(QPalette::PlaceholderText);
    queue->addControl(m_queueAdded);
    m_addPrinter = actionButton(QStringLiteral("Add Printer…"), [] {
        // The assistant link may have no handler; the button then does nothing.
        if (assistantLink().show)
            assistantLink().show(WizardStep::add);
    });
    queue->addControl(m_addPrinter);
    m_apps->addRow(queue);

    const QString loginTitle = QStringLiteral("Open at login");
    const QString loginDetail = QStringLiteral("Needed to print from other apps");
    m_openAtLogin = new SwitchToggle;
    m_openAtLogin->setAccessibleName(loginTitle);
    m_openAtLogin->setAccessibleDescription(loginDetail);
    // The switch shows what the system accepted, so a refused change snaps back.
    connect(m_openAtLogin, &SwitchToggle::clicked, this, [this](bool on) {
        m_model.setOpenAtLogin(on);
        // Read back from the model, not from the click.
        m_openAtLogin->setChecked(m_model.openAtLogin());
    });
    auto* login = new FormRow(new RowLabel(loginTitle, loginDetail));
    login->addControl(m_openAtLogin);
    m_apps->addRow(login);
    addSection(m_apps);
}

// The assistant's failed search or connection wins; else the status hub's last error, once nothing runs.
std::optional<PrinterPane::Failure> PrinterPane::failure() const
{
    // Each source brings its own retry: the assistant's failure starts a new search, the status
    // hub's error checks the connection again.
    if (const auto* failed = std::get_if<ConnectState::Failed>(&m_printer.connect().value)) {
        WizardModel* printer = &m_printer;
        return Failure { QString::fromStdString(failed->title), QString::fromStdString(failed->message),
            failed->recovery, [printer] { printer->startSearch(); } };
    }
    // While something runs, the old error stays hidden, so a retry in progress does not show the
    // failure it is retrying.
    if (m_model.lastError() && !m_model.busy()) {
        const UserError& error = *m_model.lastError();
        return Failure { QString::fromStdString(error.title), QString::fromStdString(error.message), error.recovery,
            [] { PrinterActions::checkConnection(); } };
    }
    return std::nullopt;
}

void PrinterPane::redraw()
{
    m_profilePicker->showCurrent();
    // Classic profiles get the experimental warning, the pairing advice and, in the search prompt,
    // a Bluetooth Settings button.
    const bool classic = m_printer.profile().usesClassic();
    m_modelSection->setFooter(classic
            ? QStringLiteral(
                "Experimental: this profile still needs a test on a real printer. Start with one test label.")
            : QStringLiteral("Choose the exact model shown on the printer’s label."));
    m_connection->setFooter(classic
            ? QStringLiteral("Pair the printer in Settings › Bluetooth first, then search here. Close Labelife on "
                             "your other devices.")
            : QStringLiteral(
                "Turn on the printer and keep it near your computer. You don’t need to pair it in Bluetooth "
                "settings. Close other printing apps."));
    // Both rebuilds compare keys first, so calling them on every redraw leaves unchanged sections
    // alone.
    redrawConnection();
    redrawNearby();

    const QString queue = QString::fromStdString(Setup::queueTitle());
    const bool installed = m_model.installed();
    // The detail reads as done when the queue is installed and as an offer otherwise, and only one
    // of "Added" and the button is shown.
    m_queueLabel->detailLabel()->setText(installed ? "“" + queue + "” is in the print dialog of every app"
                                                   : "Adds “" + queue + "” to the print dialog of every app");
    m_queueAdded->setVisible(installed);
    m_addPrinter->setVisible(!installed);
    m_openAtLogin->setChecked(m_model.openAtLogin());
    // After any rebuild, so that new rows join the tab order.
    orderTabStops();
}

// Everything the Connection section shows, so that it is rebuilt only when something in it changes.
QString PrinterPane::connectionKey() const
{
    // Holds the variant's index, not its contents, plus failure text and the device being
    // connected to. Example: remembered printer "P1", state index 2, not classic, not busy, no
    // failure gives "P1\n2\n0\n0".
    QStringList key { rememberedName().value_or(QStringLiteral("-")),
        QString::number(m_printer.connect().value.index()), QString::number(m_printer.profile().usesClassic()),
        QString::number(m_model.busy()) };
    if (const std::optional<Failure> problem = failure())
        key << problem->title << problem->message << QString::fromStdString(problem->recovery.rawValue());
    if (const auto* connecting = std::get_if<ConnectState::Connecting>(&m_printer.connect().value))
        key << QString::fromStdString(connecting->deviceName);
    return key.join(QLatin1Char('\n'));
}

void PrinterPane::redrawConnection()
{
    const QString key = connectionKey();
    if (key == m_connectionKey)
        return;
    m_connectionKey = key;
    // Taken before clearRows so the focus held inside the old rows can be handed on once the new
    // rows exist.
    FocusSuccession focus(m_connection->panel());
    focus.release();
    m_connection->clearRows();
    // Reset so rememberedRow() reports none when no printer is remembered.
    m_rememberedRow = nullptr;
    if (const std::optional<QString> name = rememberedName()) {
        m_rememberedRow = makeRememberedRow(*name);
        m_connection->addRow(m_rememberedRow);
    }
    m_searchRow = makeSearchRow();
    m_connection->addRow(m_searchRow);
    focus.handOver(this, [this](const FocusSuccession& held) { return connectionSuccessors(held); });
}

// The rebuilt button of the same name, else what the new search row offers (Stop for a search just
// started), else the first button that works, else the section's heading.
QList<QWidget*> PrinterPane::connectionSuccessors(const FocusSuccession& held) const
{
    return { held.namesakeIn(m_connection->panel()), FocusSuccession::firstControlIn(m_searchRow),
        FocusSuccession::firstControlIn(m_connection->panel()), m_connection->header() };
}

QWidget* PrinterPane::makeRememberedRow(const QString& name)
{
    const QString profile = QString::fromStdString(m_printer.profile().name());
    const std::optional<Failure> problem = failure();
    // A problem turns the row orange with a warning symbol and joins its title to the profile name
    // ("Profile · Title") and its message to the printer's name.
    auto* label = problem ? iconLabel(problemSymbol, orange,
                      new RowLabel(profile + " · " + problem->title, name + " · " + problem->message))
                          : iconLabel(QStringLiteral("checkmark.circle.fill"), brand,
                              new RowLabel(profile, name + " · Connects when you print"));
    auto* row = new FormRow(label);
    row->setObjectName(QStringLiteral("rememberedPrinter"));

    auto* controls = new QWidget;
    controls->setObjectName(QStringLiteral("controls"));
    auto* line = new QHBoxLayout(controls);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // Without a problem the row offers a connection check; with one, the desktop settings page
    // when the recovery has one, and the failure's own retry.
    if (!problem) {
        line->addWidget(actionButton(QStringLiteral("Check Connection"), [] { PrinterActions::checkConnection(); }));
    } else {
        if (QPushButton* recovery = recoveryButton(problem->recovery))
            line->addWidget(recovery);
        line->addWidget(actionButton(QStringLiteral("Try Again"), problem->retry));
    }
    line->addWidget(makeMoreButton());
    const auto& connect = m_printer.connect().value;
    const bool assistantBusy = std::holds_alternative<ConnectState::Connecting>(connect)
        || std::holds_alternative<ConnectState::Searching>(connect);
    // The buttons stay in place but grey out while the app or the assistant is busy; the key holds
    // both, so the row is rebuilt when either ends.
    controls->setEnabled(!m_model.busy() && !assistantBusy);
    row->addControl(controls);
    return row;
}

QToolButton* PrinterPane::makeMoreButton()
{
    auto* more = new QToolButton;
    more->setObjectName(QStringLiteral("more"));
    // The icon is coloured once, from the button's palette at creation.
    more->setIcon(Symbol::icon(QStringLiteral("ellipsis.circle"), more->palette().color(QPalette::ButtonText)));
    more->setIconSize(QSize(18, 18));
    more->setAutoRaise(true);
    // The menu opens on a plain click; the style sheet hides the drop-down arrow that InstantPopup
    // would draw.
    more->setPopupMode(QToolButton::InstantPopup);
    more->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    more->setToolTip(QStringLiteral("More for this printer"));
    more->setAccessibleName(QStringLiteral("More for this printer"));
    auto* menu = new QMenu(more);
    menu->addAction(QStringLiteral("Print Self-Test"), [] { PrinterActions::selfTest(); });
    menu->addSeparator();
    menu->addAction(QStringLiteral("Forget This Printer"), [] { PrinterActions::forget(); });
    more->setMenu(menu);
    return more;
}

QWidget* PrinterPane::makeSearchRow()
{
    const auto& state = m_printer.connect().value;
    // Searching and connecting win; a failure only gets its own row while no printer is
    // remembered, else the prompt is shown.
    if (std::holds_alternative<ConnectState::Searching>(state)) {
        QHBoxLayout* line = nullptr;
        QWidget* row = busyLine(QStringLiteral("Looking for printers…"), line);
        line->addStretch(1);
        line->addWidget(actionButton(QStringLiteral("Stop"), [printer = &m_printer] { printer->stopSearch(); }));
        row->setObjectName(QStringLiteral("searching"));
        row->setAccessibleName(QStringLiteral("Looking for printers…"));
        return row;
    }
    if (const auto* connecting = std::get_if<ConnectState::Connecting>(&state)) {
        QHBoxLayout* line = nullptr;
        QWidget* row = busyLine("Connecting to " + QString::fromStdString(connecting->deviceName) + "…", line);
        line->addStretch(1);
        row->setObjectName(QStringLiteral("connecting"));
        return row;
    }
    const auto* failed = std::get_if<ConnectState::Failed>(&state);
    // With a remembered printer the assistant's failure already shows on that row through
    // failure(), so it is not shown twice.
    if (failed && !rememberedName())
        return makeFailedSearchRow(
            QString::fromStdString(failed->title), QString::fromStdString(failed->message), failed->recovery);
    return makeSearchPrompt();
}

QWidget* PrinterPane::makeFailedSearchRow(const QString& title, const QString& message, Recovery recovery)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("failed"));
    auto* stack = new QVBoxLayout(row);
    stack->setContentsMargins(12, 10, 12, 10);
    stack->setSpacing(8);
    stack->addWidget(iconLabel(problemSymbol, orange, new RowLabel(title, message)));
    auto* controls = new QHBoxLayout;
    // The left margin indents the buttons past the warning symbol, under the text.
    controls->setContentsMargins(28, 0, 0, 0);
    controls->setSpacing(8);
    if (QPushButton* open = recoveryButton(recovery))
        controls->addWidget(open);
    controls->addWidget(actionButton(QStringLiteral("Try Again"), [printer = &m_printer] { printer->startSearch(); }));
    controls->addStretch(1);
    stack->addLayout(controls);
    return row;
}

QWidget* PrinterPane::makeSearchPrompt()
{
    const bool remembered = rememberedName().has_value();
    auto* label = remembered
        ? new RowLabel(QStringLiteral("Another printer"), QStringLiteral("Search for a different one nearby"))
        : new RowLabel(QStringLiteral("No printer yet"), QStringLiteral("Dotwren looks for your model nearby"));
    auto* row = new FormRow(iconLabel(QStringLiteral("magnifyingglass"), secondary, label));
    row->setObjectName(QStringLiteral("prompt"));
    // Matches the classic footer, which asks to pair in the Bluetooth settings first.
    if (m_printer.profile().usesClassic())
        row->addControl(actionButton(
            QStringLiteral("Bluetooth Settings…"), [] { SystemSettings::open(Recovery::openBluetoothSettings); }));
    QPushButton* search = actionButton(remembered ? QStringLiteral("Search Again") : QStringLiteral("Find My Printer"),
        [printer = &m_printer] { printer->startSearch(); });
    // A search cannot start while the app is busy; busy is in the connection key, so the button
    // comes back when it ends.
    search->setEnabled(!m_model.busy());
    row->addControl(search);
    return row;
}

void PrinterPane::redrawNearby()
{
    const auto* found = std::get_if<ConnectState::Found>(&m_printer.connect().value);
    const std::optional<Uuid> stored = Settings::printerID();
    // The remembered id is in the key so the rows are rebuilt when the stored printer changes and
    // its row is marked again.
    QStringList key { stored ? QString::fromStdString(stored->text()) : QString() };
    if (found)
        for (const NearbyDevice& device : found->devices)
            key << QString::fromStdString(device.id.text()) << QString::fromStdString(device.name)
                << QString::fromStdString(device.signal());
    // A rebuild also counts when nothing is found, because the section is hidden then and its
    // focus must move on.
    const bool rebuilt = !found || key.join(QLatin1Char('\n')) != m_nearbyKey;
    // With a null section nothing is taken, and the focus is left alone.
    FocusSuccession focus(rebuilt ? m_nearby : nullptr);
    focus.release();
    m_nearby->setVisible(found != nullptr);
    if (key.join(QLatin1Char('\n')) != m_nearbyKey) {
        m_nearbyKey = key.join(QLatin1Char('\n'));
        m_nearby->clearRows();
        // With nothing found the loop runs over an empty list, so a changed key just clears the
        // rows.
        for (const NearbyDevice& device : found ? found->devices : std::vector<NearbyDevice> {}) {
            // Marks the row of the printer stored in the settings.
            auto* row = new NearbyPrinterRow(device, stored == device.id);
            // The same printer's row takes the focus over when the rows are rebuilt with a new signal.
            row->setObjectName(QString::fromStdString(device.id.text()));
            const Uuid id = device.id;
            // The id is captured by value: clicking selects that device in the assistant and at
            // once connects to it.
            connect(row, &QPushButton::clicked, this, [printer = &m_printer, id] {
                printer->setSelected(id);
                printer->useSelected();
            });
            m_nearby->addRow(row);
        }
    }
    // A chosen printer's row goes: the keyboard follows the connection it starts.
    focus.handOver(this, [this](const FocusSuccession& held) {
        QList<QWidget*> successors { held.namesakeIn(m_nearby), FocusSuccession::firstControlIn(m_nearby) };
        return successors + connectionSuccessors(held);
    });
}

} // namespace dotwren
