#pragma once

#include "app/window/form/GroupedForm.h"

class QComboBox;
class QPushButton;

namespace dotwren {

class AppModel;
class BatchModel;
class QualitySlider;
class RedrawCoalescer;
class SwitchToggle;

// The pane of the settings that shape every label: the label size, the page fitting and the print
// quality, with a button that puts a test label into the Print pane. It keeps nothing of its own.
class SettingsPane : public GroupedForm {
    Q_OBJECT
public:
    SettingsPane(AppModel& model, BatchModel& batch, QWidget* parent = nullptr);

    QComboBox* sizePicker() const { return m_sizePicker; }
    SwitchToggle* cropSwitch() const { return m_crop; }
    SwitchToggle* photosSwitch() const { return m_photos; }
    QualitySlider* darkness() const { return m_darkness; }
    QualitySlider* speed() const { return m_speed; }
    QPushButton* testLabelButton() const { return m_testLabel; }

private:
    void buildLabels();
    void buildPageFitting();
    void buildPrintQuality();
    void redraw();
    void redrawSizePicker();
    void chooseSize(int entry);

    AppModel& m_model;
    BatchModel& m_batch;
    RedrawCoalescer* m_redraw;
    QComboBox* m_sizePicker = nullptr;
    SwitchToggle* m_crop = nullptr;
    SwitchToggle* m_photos = nullptr;
    QualitySlider* m_darkness = nullptr;
    QualitySlider* m_speed = nullptr;
    QPushButton* m_testLabel = nullptr;
};

} // namespace dotwren
