#pragma once

#include "app/wizard/WizardStep.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace dotwren {

class RedrawCoalescer;
class StatusStrip;
class StepView;
class WizardModel;

// The assistant's content: the status band, the step's caption, heading and view, and the footer
// with the buttons that move the model along.
class WizardView : public QWidget {
public:
    // One place of the footer row: a flexible spacer, or a button.
    struct FooterItem {
        bool spacer = false;
        QString text;
        // Triggered by Return, and by Escape.
        bool isDefault = false;
        bool isCancel = false;
        bool enabled = true;
        // None for a button shown without action.
        std::function<void()> action;
    };

    explicit WizardView(WizardModel& model, QWidget* parent = nullptr);

    // The caption over the heading ("Step 2 of 4"), empty on the steps without a number.
    static QString caption(WizardStep step);
    static QString heading(const WizardModel& model);
    // The footer row for the model's step and states. closeWindow closes the assistant's window.
    static std::vector<FooterItem> footer(WizardModel& model, const std::function<void()>& closeWindow);

    // Shows the model's current state at once; model changes otherwise show once per event-loop turn.
    void refresh();
    // Shows the state in the next turn, for changes outside the model (the status hub's activity).
    void requestRefresh();

    StepView* stepView() const { return m_stepView; }
    // The footer's buttons, left to right, and those that Return and Escape press (none when absent).
    std::vector<QPushButton*> footerButtons() const;
    QPushButton* defaultButton() const { return m_defaultButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildStepArea(QVBoxLayout* root);
    void buildFooter(QVBoxLayout* root);
    void buildShortcuts();
    void showStep();
    void focusHeading();
    void showFooter();
    void trigger(QPushButton* button);
    void tint();

    WizardModel& m_model;
    RedrawCoalescer* m_redraw;
    StatusStrip* m_strip = nullptr;
    QLabel* m_caption = nullptr;
    QLabel* m_heading = nullptr;
    QVBoxLayout* m_stepArea = nullptr;
    StepView* m_stepView = nullptr;
    std::optional<WizardStep> m_shownStep;
    QHBoxLayout* m_footer = nullptr;
    std::vector<FooterItem> m_footerItems;
    std::vector<QPushButton*> m_footerButtons;
    QPushButton* m_defaultButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

} // namespace dotwren
