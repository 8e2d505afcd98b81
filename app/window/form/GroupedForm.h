#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace dotwren {

class FormSection;

// A scrolling column of form sections over the pane's own background.
class GroupedForm : public QScrollArea {
    Q_OBJECT
public:
    explicit GroupedForm(QWidget* parent = nullptr);

    // The widget that holds the sections; disabling it disables the whole form.
    QWidget* form() const { return widget(); }
    void addSection(FormSection* section);
    // Puts the form's Tab stops in the order the form reads, top to bottom and leading to trailing.
    void orderTabStops();

private:
    QVBoxLayout* m_sections;
};

} // namespace dotwren
