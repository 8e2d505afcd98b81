/*
 * Builds three form sections once, for label size, page fitting and print quality. Their switches,
 * sliders and the size picker write straight to the app model or the batch and change nothing on
 * screen themselves. The models' change signals ask a RedrawCoalescer for a redraw, and redraw()
 * pushes every value back into the controls and greys the whole form while the app is busy. The
 * test-label button adds a label to the batch and then moves to the print pane.
 */
#include "app/window/SettingsPane.h"

#include "app/kit/RedrawCoalescer.h"
#include "app/kit/UiFont.h"
#include "app/models/AppModel.h"
#include "app/window/batch/PrintBar.h"
#include "app/window/form/FormRow.h"
#include "app/window/form/FormSection.h"
#include "app/window/form/QualitySlider.h"
#include "app/window/form/RowLabel.h"
#include "app/window/form/SwitchToggle.h"
#include "core/settings/Media.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>

namespace dotwren {

namespace {

// Compared with the key PrintBar::currentKey gives for the batch's label: on a match, the batch's
// own size is listed as an extra entry.
const QString customSizeKey = QStringLiteral("custom");

FormRow* switchRow(const QString& title, const QString& detail, SwitchToggle* toggle)
{
    auto* label = new RowLabel(title, detail);
    auto* row = new FormRow(label);
    // The accessible name and description come from the row's text, which is a separate widget.
    toggle->setAccessibleName(title);
    toggle->setAccessibleDescription(detail);
    row->addControl(toggle);
    return row;
}

} // namespace

SettingsPane::SettingsPane(AppModel& model, BatchModel& batch, QWidget* parent)
    : GroupedForm(parent)
    , m_model(model)
    , m_batch(batch)
    , m_redraw(new RedrawCoalescer(this, [this] { redraw(); }))
{
    buildLabels();
    buildPageFitting();
    buildPrintQuality();

    const auto request = [this] { m_redraw->request(); };
    for (const auto signal :
        { &AppModel::activityChanged, &AppModel::trimChanged, &AppModel::densityChanged, &AppModel::speedChanged })
        connect(&m_model, signal, m_redraw, request);
    for (const auto signal : { &BatchModel::labelChanged, &BatchModel::photosChanged })
        connect(&m_batch, signal, m_redraw, request);
    redraw();
}

void SettingsPane::buildLabels()
{
    auto* section = new FormSection(QStringLiteral("Labels"));
    section->setFooter(
        QStringLiteral("Use the size of the labels loaded in your printer. Pages on A4 or Letter are fitted to it."));
    auto* title = new QLabel(QStringLiteral("Label size"));
    title->setFont(uiFont(13));
    m_sizePicker = new QComboBox;
    m_sizePicker->setFont(uiFont(13));
    m_sizePicker->setAccessibleName(title->text());
    title->setBuddy(m_sizePicker);
    connect(m_sizePicker, &QComboBox::activated, this, &SettingsPane::chooseSize);
    auto* row = new FormRow(title);
    row->addControl(m_sizePicker);
    section->addRow(row);
    addSection(section);
}

void SettingsPane::buildPageFitting()
{
    auto* section = new FormSection(QStringLiteral("Page fitting"));
    m_crop = new SwitchToggle;
    // Writes to the model only; the switch shows the result when trimChanged brings a redraw.
    connect(m_crop, &SwitchToggle::clicked, this, [this](bool on) { m_model.setTrim(on); });
    section->addRow(switchRow(QStringLiteral("Crop white margins"),
        QStringLiteral("For prints from other apps. Files you add here are always cropped."), m_crop));
    m_photos = new SwitchToggle;
    connect(m_photos, &SwitchToggle::clicked, this, [this](bool on) { m_batch.setPhotos(on); });
    section->addRow(switchRow(
        QStringLiteral("Optimize for photos"), QStringLiteral("Dot patterns for grayscale images"), m_photos));
    addSection(section);
}

void SettingsPane::buildPrintQuality()
{
    auto* section = new FormSection(QStringLiteral("Print quality"));
    section->setFooter(QStringLiteral("Print a test label after changing these."));
    // Darkness runs from 1 to 15 and speed from 1 to 6; each change is handed to the model through
    // its callback.
    m_darkness = new QualitySlider(QStringLiteral("Darkness"), 1, 15, QStringLiteral("Lighter"),
        QStringLiteral("Darker"), [this](int value) { m_model.setDensity(value); });
    section->addRow(m_darkness);
    m_speed = new QualitySlider(QStringLiteral("Speed"), 1, 6, QStringLiteral("Slower"), QStringLiteral("Faster"),
        [this](int value) { m_model.setSpeed(value); });
    section->addRow(m_speed);
    // Lines up the two sliders' columns so their tracks start at the same place.
    QualitySlider::alignColumns({ m_darkness, m_speed });
    m_testLabel = new QPushButton(QStringLiteral("Prepare a Test Label"));
    m_testLabel->setFont(uiFont(13));
    connect(m_testLabel, &QPushButton::clicked, this, [this] {
        // The label is added before the pane changes, so the print pane shows it when it opens.
        m_batch.addTestLabel();
        m_model.setPane(Pane::print);
    });
    auto* row = new FormRow(
        new RowLabel(QStringLiteral("Test label"), QStringLiteral("Added to Print, to check it before printing")));
    row->addControl(m_testLabel);
    section->addRow(row);
    addSection(section);
}

void SettingsPane::redraw()
{
    // Greys out every control at once while something runs; activityChanged brings the redraw that
    // turns them back on.
    form()->setEnabled(!m_model.busy());
    redrawSizePicker();
    m_crop->setChecked(m_model.trim());
    m_photos->setChecked(m_batch.photos());
    m_darkness->setValue(m_model.density());
    m_speed->setValue(m_model.speed());
}

// Every medium in table order, then the batch's own size while it matches none of them.
void SettingsPane::redrawSizePicker()
{
    // Keeps the clearing and refilling from emitting the combo box's signals.
    const QSignalBlocker blocker(m_sizePicker);
    const QString key = PrintBar::currentKey(m_batch.label());
    m_sizePicker->clear();
    for (const Media& media : labelMedia())
        m_sizePicker->addItem(QString::fromStdString(displayName(media)), QString::fromStdString(media.key));
    if (key == customSizeKey)
        m_sizePicker->addItem(PrintBar::customName(m_batch.label()), customSizeKey);
    // findData gives -1 for a key not listed, and index -1 leaves the picker with nothing
    // selected.
    m_sizePicker->setCurrentIndex(m_sizePicker->findData(key));
}

void SettingsPane::chooseSize(int entry)
{
    const std::string key = m_sizePicker->itemData(entry).toString().toStdString();
    const std::vector<Media>& media = labelMedia();
    const auto chosen = std::find_if(media.begin(), media.end(), [&](const Media& entry) { return entry.key == key; });
    // The custom entry stands for the size already set.
    if (chosen != media.end())
        m_batch.setLabel(chosen->mm());
}

} // namespace dotwren
