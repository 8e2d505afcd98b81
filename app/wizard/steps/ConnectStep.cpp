/*
 * Shows the connect step: a printer-model picker, rows shown only for Bluetooth Classic models,
 * and a content area built from the model's ConnectState. The picker and Classic rows are built
 * once. The content is rebuilt only when contentKey changes, which is the state's case, the
 * profile kind, and the texts or device ids. In the Found state, each refresh rewrites the row
 * texts and the selection in place. Rows match model devices by index. Clicking a row stores that
 * device's id in the model, and showSelection mirrors the model's choice back into the list with
 * its signals blocked.
 */
#include "app/wizard/steps/ConnectStep.h"

#include "app/kit/ChoiceList.h"
#include "app/kit/ElidedLabel.h"
#include "app/kit/SymbolView.h"
#include "app/kit/UiFont.h"
#include "app/wizard/ProfilePicker.h"
#include "app/wizard/WizardModel.h"
#include "app/wizard/steps/BusyRow.h"
#include "app/wizard/steps/Hint.h"
#include "app/wizard/steps/Paragraph.h"
#include "app/wizard/steps/StepLayout.h"
#include "core/base/UserError.h"
#include "jobs/system/SystemSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace dotwren {

namespace {

// Shared by the items' size hints and listHeight, so the fixed list height fits whole rows.
constexpr int rowHeight = 36;

// One row of the found list: the printer symbol, the name, and how close it is.
class DeviceRow : public QWidget {
public:
    DeviceRow()
    {
        setMinimumHeight(28);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(8, 0, 8, 0);
        layout->addWidget(m_symbol);
        m_name->setFont(uiFont(13, QFont::Medium));
        m_name->setObjectName("name");
        layout->addWidget(m_name, 1);
        m_proximity->setFont(uiFont(12));
        m_proximity->setObjectName("proximity");
        m_proximity->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(m_proximity);
    }

    void show(const QString& name, const QString& proximity)
    {
        m_name->setFullText(name);
        m_proximity->setText(proximity);
    }

    void setSelected(bool selected)
    {
        // Selected rows take the highlight text colour; unselected rows keep the normal and
        // placeholder colours.
        m_name->setForegroundRole(selected ? QPalette::HighlightedText : QPalette::WindowText);
        m_proximity->setForegroundRole(selected ? QPalette::HighlightedText : QPalette::PlaceholderText);
        // The symbol's tint is a function of the palette, so it picks up the colour from whatever
        // palette is current when it paints.
        m_symbol->setTint([selected](const QPalette& palette) {
            return palette.color(selected ? QPalette::HighlightedText : QPalette::WindowText);
        });
    }

private:
    SymbolView* m_symbol = new SymbolView("printer", 14);
    ElidedLabel* m_name = new ElidedLabel;
    QLabel* m_proximity = new QLabel;
};

// The list of found printers: its rows sit 6 inside its edge, border included.
class FoundList : public ChoiceList {
public:
    // Subtracting the frame width makes border plus margin come to 6; a 1-pixel frame, for
    // instance, leaves a 5-pixel margin.
    FoundList() { setViewportMargins(0, 6 - frameWidth(), 0, 6 - frameWidth()); }
};

// Returns null in every state but Found. The pointer points into the model's state, so it is valid
// only until that state changes.
const std::vector<NearbyDevice>* foundDevices(const WizardModel& model)
{
    const auto* found = std::get_if<ConnectState::Found>(&model.connect().value);
    return found ? &found->devices : nullptr;
}

} // namespace

ConnectStep::ConnectStep(WizardModel& model, QWidget* parent)
    : StepView(parent)
    , m_model(model)
{
    // Everything above m_content stays in place across refreshes; only m_content's layout is
    // replaced.
    auto* stack = stepLayout(this, 12);
    buildPicker(stack);
    buildClassicRows(stack);
    m_content = new QWidget;
    stack->addWidget(m_content);
    refresh();
}

QString ConnectStep::proximity(const NearbyDevice& device, std::size_t index, std::size_t count)
{
    // The closest tag needs at least two devices, the first row, and a device that is not a paired
    // Classic one. With one device, or the first being paired Classic, only the signal text shows.
    const bool closest = count >= 2 && index == 0 && !device.isPairedClassic;
    return QString::fromStdString(device.signal()) + (closest ? " · closest" : "");
}

int ConnectStep::listHeight(std::size_t count)
{
    // Rows cost 36 each plus 12 for the insets, capped at 130. Two devices give 84 and three give
    // 120. Four would give 156, so they get 130 and the list scrolls.
    return static_cast<int>(std::min<std::size_t>(130, count * rowHeight + 12));
}

void ConnectStep::buildPicker(QVBoxLayout* stack)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    auto* label = new QLabel("Printer Model");
    label->setFont(uiFont(13));
    m_picker = new ProfilePicker(m_model, "Printer Model");
    m_picker->setObjectName("printerModel");
    label->setBuddy(m_picker);
    // A new printer model changes the Classic rows and the content texts, so the step refreshes
    // straight away.
    connect(m_picker, &ProfilePicker::chosen, this, &ConnectStep::refresh);
    row->addWidget(label);
    row->addWidget(m_picker);
    row->addStretch();
    stack->addLayout(row);
}

void ConnectStep::buildClassicRows(QVBoxLayout* stack)
{
    m_classicRows = new QWidget;
    auto* rows = stepLayout(m_classicRows, 12);
    rows->addWidget(new Hint("info.circle",
        "Experimental: print a test label to check compatibility. Pair this printer in your computer’s Bluetooth "
        "settings first."));
    auto* open = new QPushButton("Open Bluetooth Settings…");
    open->setFont(uiFont(13));
    connect(open, &QPushButton::clicked, this, [] { SystemSettings::open(Recovery::openBluetoothSettings); });
    rows->addWidget(open, 0, Qt::AlignLeft);
    stack->addWidget(m_classicRows);
}

void ConnectStep::refresh()
{
    m_picker->showCurrent();
    // Visibility is set on every refresh, because the profile can change without the content key's
    // state part changing.
    m_classicRows->setVisible(m_model.profile().usesClassic());
    const QString key = contentKey();
    // Rebuilding only on a key change keeps the found list, its scroll position and its focus
    // while the same devices report again.
    if (key != m_contentKey) {
        m_contentKey = key;
        rebuildContent();
    }
    // Rows and selection are refreshed even without a rebuild. Names and signals can change under
    // unchanged ids, and those are not part of the key.
    if (const auto* devices = foundDevices(m_model)) {
        showFoundRows(*devices);
        showSelection();
    }
}

// What identifies the content: the state with its texts, and for a found list the devices by id.
QString ConnectStep::contentKey() const
{
    const bool classic = m_model.profile().usesClassic();
    const auto& state = m_model.connect().value;
    // For example, a Found state listing devices with ids a and b on a non-Classic profile yields
    // the state index, then ":le:a:b". Adding or dropping a device changes the key.
    QString key = QString::number(state.index()) + (classic ? ":classic" : ":le");
    if (const auto* devices = foundDevices(m_model)) {
        for (const auto& device : *devices)
            key += ":" + QString::fromStdString(device.id.text());
    } else if (const auto* connecting = std::get_if<ConnectState::Connecting>(&state)) {
        key += ":" + QString::fromStdString(connecting->deviceName);
    } else if (const auto* connected = std::get_if<ConnectState::Connected>(&state)) {
        key += ":" + QString::fromStdString(connected->printerName);
    } else if (const auto* failed = std::get_if<ConnectState::Failed>(&state)) {
        key += ":" + QString::fromStdString(failed->title) + ":" + QString::fromStdString(failed->message);
    }
    return key;
}

void ConnectStep::rebuildContent()
{
    // Only buildFound sets m_list again, so outside Found no stale list is kept.
    m_list = nullptr;
    auto* stack = freshStepLayout(m_content, 12);
    const bool classic = m_model.profile().usesClassic();
    const auto& state = m_model.connect().value;
    if (std::holds_alternative<ConnectState::Idle>(state)) {
        stack->addWidget(new Paragraph(classic ? "Switch it on, pair it with your computer, then click Find My Printer."
                                               : "Switch it on and keep it within a few meters of your computer. You "
                                                 "don’t need to pair it in Bluetooth "
                                                 "settings."));
        stack->addWidget(new Hint("info.circle", "Bluetooth must be on. Dotwren finds the printer by itself."));
    } else if (std::holds_alternative<ConnectState::Searching>(state)) {
        QWidget* row = busyRow("This usually takes a few seconds.");
        row->setAccessibleName("Searching for printers");
        stack->addWidget(row);
    } else if (const auto* found = std::get_if<ConnectState::Found>(&state)) {
        buildFound(stack, found->devices);
    } else if (const auto* connecting = std::get_if<ConnectState::Connecting>(&state)) {
        stack->addWidget(busyRow("Connecting to " + QString::fromStdString(connecting->deviceName) + "…"));
    } else if (const auto* connected = std::get_if<ConnectState::Connected>(&state)) {
        const QString name = QString::fromStdString(connected->printerName);
        stack->addWidget(new Paragraph(classic
                ? "Connected to " + name + ". Continue to print a test label and check this experimental profile."
                : name + " is ready. Dotwren will connect to it whenever you print."));
    } else if (const auto* failed = std::get_if<ConnectState::Failed>(&state)) {
        // Failures other than printer-not-found show only their message. Not-found gets the
        // four-item checklist instead.
        if (failed->title != UserError::printerNotFound.title) {
            stack->addWidget(new Paragraph(QString::fromStdString(failed->message)));
            return;
        }
        stack->addWidget(new Paragraph("Check these, then try again:"));
        auto* checklist = new QVBoxLayout;
        checklist->setSpacing(6);
        checklist->addWidget(new Hint("power", "Is it on? The light should be lit."));
        checklist->addWidget(new Hint("dot.radiowaves.left.and.right", "Is it within a few meters of your computer?"));
        checklist->addWidget(new Hint("iphone", "Is the printer’s app open on your phone? Close it."));
        checklist->addWidget(new Hint("gearshape", "Paired in Settings › Bluetooth? Remove it there."));
        stack->addLayout(checklist);
    }
}

void ConnectStep::buildFound(QVBoxLayout* stack, const std::vector<NearbyDevice>& devices)
{
    // The advice to pick the closest one shows only when there is a choice, and only for
    // non-Classic profiles, which matches where proximity adds the tag.
    if (devices.size() >= 2 && !m_model.profile().usesClassic())
        stack->addWidget(new Paragraph("Not sure? Pick the closest one. You’ll print a test label in a moment."));
    m_list = new FoundList;
    m_list->setObjectName("foundList");
    m_list->setAccessibleName("Nearby printers");
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setAlternatingRowColors(false);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setFixedHeight(listHeight(devices.size()));
    m_list->setBackgroundRole(QPalette::Base);
    m_list->setAutoFillBackground(true);
    // The rows are created empty; showFoundRows fills them by index right after, in the same
    // refresh.
    for (std::size_t index = 0; index < devices.size(); ++index) {
        auto* item = new QListWidgetItem(m_list);
        item->setSizeHint(QSize(0, rowHeight));
        m_list->setItemWidget(item, new DeviceRow);
    }
    // User selection goes through chooseRow into the model. Programmatic changes are kept out by
    // the blocker in showSelection.
    connect(m_list, &QListWidget::currentRowChanged, this, &ConnectStep::chooseRow);
    stack->addWidget(m_list);
}

void ConnectStep::showFoundRows(const std::vector<NearbyDevice>& devices)
{
    for (std::size_t index = 0; index < devices.size(); ++index) {
        // Item index equals device index. The key holds every id, so any change in the device
        // count rebuilds the list before this runs.
        QListWidgetItem* item = m_list->item(static_cast<int>(index));
        const QString name = QString::fromStdString(devices[index].name);
        const QString near = proximity(devices[index], index, devices.size());
        static_cast<DeviceRow*>(m_list->itemWidget(item))->show(name, near);
        // The accessible text joins name and proximity, since a screen reader does not read the
        // custom row widget.
        item->setData(Qt::AccessibleTextRole, name + ", " + near);
    }
}

void ConnectStep::showSelection()
{
    const auto& devices = *foundDevices(m_model);
    // The model's selected id is matched against the devices; with no match, row is -1 and no row
    // shows as chosen.
    const auto selected = std::find_if(
        devices.begin(), devices.end(), [&](const NearbyDevice& device) { return m_model.selected() == device.id; });
    const int row = selected == devices.end() ? -1 : static_cast<int>(selected - devices.begin());
    {
        // Blocking signals keeps showChosen from emitting currentRowChanged, which would call
        // chooseRow and write back to the model.
        const QSignalBlocker blocker(m_list);
        m_list->showChosen(row);
    }
    // Every row is recoloured, so the previously highlighted row loses its highlight text colours.
    for (int index = 0; index < m_list->count(); ++index)
        static_cast<DeviceRow*>(m_list->itemWidget(m_list->item(index)))->setSelected(index == row);
}

void ConnectStep::chooseRow(int row)
{
    const auto* devices = foundDevices(m_model);
    // A cleared row (-1) or one out of range leaves the model's choice as it was. showSelection
    // then puts the list back in line with the model.
    if (devices && row >= 0 && row < static_cast<int>(devices->size()))
        m_model.setSelected((*devices)[row].id);
    showSelection();
}

} // namespace dotwren
