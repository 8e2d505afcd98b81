/*
 * Offers the first three entries of labelMedia() as radio buttons, plus an "Another size" radio
 * that reveals a combo box holding the rest. A click goes through pickRadio or pickOther to
 * pick(), which only writes the model's label size. Each then calls refresh, which reads the size
 * back, maps it to a media key with currentKey, checks the matching radio, shows or hides the size
 * row and sets the combo. The widgets therefore show what the model holds, not what was clicked.
 */
#include "app/wizard/steps/LabelsStep.h"

#include "app/kit/UiFont.h"
#include "app/wizard/WizardModel.h"
#include "app/wizard/steps/Paragraph.h"
#include "app/wizard/steps/StepLayout.h"
#include "core/settings/MediaMatch.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>

namespace dotwren {

namespace {

constexpr std::size_t mainCount = 3;
// Id of the "Another size" radio, kept outside the range 0 to mainCount - 1 that the size radios
// use as indices into main().
constexpr int otherID = -2;

} // namespace

LabelsStep::LabelsStep(WizardModel& model, QWidget* parent)
    : StepView(parent)
    , m_model(model)
    , m_group(new QButtonGroup(this))
    , m_sizeRow(new QWidget)
    , m_size(new QComboBox)
{
    auto* stack = stepLayout(this, 14);
    stack->addWidget(
        new Paragraph("Shipping labels that arrive on an A4 or Letter page are cropped and fitted to this size."));

    auto* radios = new QWidget;
    radios->setObjectName("labels");
    radios->setAccessibleName("Labels");
    auto* entries = stepLayout(radios, 6);
    const auto sizes = main();
    for (std::size_t index = 0; index < sizes.size(); ++index) {
        auto* radio = new QRadioButton(entryText(sizes[index]));
        m_group->addButton(radio, static_cast<int>(index));
        m_radios.push_back(radio);
    }
    auto* another = new QRadioButton("Another size");
    m_group->addButton(another, otherID);
    m_radios.push_back(another);
    for (auto* radio : m_radios) {
        radio->setFont(uiFont(13));
        entries->addWidget(radio);
    }
    connect(m_group, &QButtonGroup::idClicked, this, &LabelsStep::pickRadio);
    stack->addWidget(radios);

    auto* sizeLayout = new QHBoxLayout(m_sizeRow);
    sizeLayout->setContentsMargins(20, 0, 0, 0);
    sizeLayout->setSpacing(8);
    auto* sizeLabel = new QLabel("Size");
    sizeLabel->setFont(uiFont(13));
    sizeLabel->setBuddy(m_size);
    m_size->setObjectName("size");
    m_size->setAccessibleName("Size");
    m_size->setFont(uiFont(13));
    for (const auto& media : others())
        m_size->addItem(QString::fromStdString(displayName(media)));
    connect(m_size, &QComboBox::activated, this, &LabelsStep::pickOther);
    // The label and its menu share the 240 of the picker.
    auto* picker = new QWidget;
    picker->setFixedWidth(240);
    auto* pickerLayout = new QHBoxLayout(picker);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->addWidget(sizeLabel);
    pickerLayout->addWidget(m_size, 1);
    sizeLayout->addWidget(picker);
    sizeLayout->addStretch();
    stack->addWidget(m_sizeRow);
    refresh();
}

std::vector<Media> LabelsStep::main()
{
    const auto& all = labelMedia();
    // With five sizes, main() holds entries 0–2 and others() entries 3–4; with two sizes, main()
    // holds both and others() is empty, and min keeps both ranges in bounds.
    return { all.begin(), all.begin() + std::min(mainCount, all.size()) };
}

std::vector<Media> LabelsStep::others()
{
    const auto& all = labelMedia();
    return { all.begin() + std::min(mainCount, all.size()), all.end() };
}

std::string LabelsStep::currentKey(const LabelSize& label)
{
    if (const Media* match = matchingMedia(label))
        return match->key;
    const auto& all = labelMedia();
    // With no match, the key falls back to the first size's key; with an empty list, it falls back
    // to an empty key, which matches no entry.
    return all.empty() ? std::string() : all.front().key;
}

bool LabelsStep::isOther(const LabelSize& label)
{
    const std::string key = currentKey(label);
    const auto sizes = main();
    return std::none_of(sizes.begin(), sizes.end(), [&](const Media& media) { return media.key == key; });
}

QString LabelsStep::entryText(const Media& media)
{
    const QString name = QString::fromStdString(displayName(media));
    if (media.key == "w283h425")
        return name + "  ·  most shipping labels in Europe";
    if (media.key == "w288h432")
        return name + "  ·  most shipping labels in the US";
    return name;
}

void LabelsStep::pick(const std::string& key)
{
    // "Another size" selects the first of the other sizes; if there are none, the model is left
    // unchanged.
    if (key == "other") {
        const auto sizes = others();
        if (!sizes.empty())
            m_model.setLabel(sizes.front().mm());
        return;
    }
    const auto& all = labelMedia();
    const auto match = std::find_if(all.begin(), all.end(), [&](const Media& media) { return media.key == key; });
    if (match != all.end())
        m_model.setLabel(match->mm());
}

void LabelsStep::pickRadio(int id)
{
    const auto sizes = main();
    pick(id == otherID ? std::string("other") : sizes[static_cast<std::size_t>(id)].key);
    // Because refresh follows the model, clicking "Another size" while others() is empty leaves
    // the label unchanged, and the current size's radio is checked again.
    refresh();
}

void LabelsStep::pickOther(int index)
{
    const auto sizes = others();
    // The combo was filled in the order of others(), so its indices line up with it; an index out
    // of range picks nothing but still refreshes.
    if (index >= 0 && index < static_cast<int>(sizes.size()))
        pick(sizes[static_cast<std::size_t>(index)].key);
    refresh();
}

void LabelsStep::refresh()
{
    const LabelSize label = m_model.label();
    const std::string key = currentKey(label);
    const bool other = isOther(label);
    const auto sizes = main();
    const auto entry = std::find_if(sizes.begin(), sizes.end(), [&](const Media& media) { return media.key == key; });
    // When the size is not "other", its key is in main(), so the offset of the entry is the
    // radio's id; for example, the second main size gives id 1.
    QAbstractButton* checked = m_group->button(other ? otherID : static_cast<int>(entry - sizes.begin()));
    // In the exclusive group this unchecks the previous radio; setChecked emits no clicked signal,
    // so pickRadio is not called again.
    if (checked && !checked->isChecked())
        checked->setChecked(true);
    m_sizeRow->setVisible(other);
    const auto rest = others();
    const auto shown = std::find_if(rest.begin(), rest.end(), [&](const Media& media) { return media.key == key; });
    // The combo's signals are blocked while its index follows the model; a key not among others()
    // clears the selection with -1.
    const QSignalBlocker blocker(m_size);
    m_size->setCurrentIndex(shown == rest.end() ? -1 : static_cast<int>(shown - rest.begin()));
}

} // namespace dotwren
