#pragma once

#include "app/window/form/GroupedForm.h"
#include "app/wizard/ProfilePicker.h"
#include "core/base/Recovery.h"

#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QToolButton;

namespace dotwren {

class AppModel;
class FocusSuccession;
class FormSection;
class RedrawCoalescer;
class RowLabel;
class SwitchToggle;
class WizardModel;

// The pane of the printer: its model, the remembered printer with its connection check, the search for
// another one, the printers found nearby, and printing from other applications. It keeps nothing of its
// own: it shows the app model, the assistant's model and the remembered printer of the settings.
class PrinterPane : public GroupedForm {
    Q_OBJECT
public:
    PrinterPane(AppModel& model, WizardModel& printer, QWidget* parent = nullptr);

    ProfilePicker* profilePicker() const { return m_profilePicker; }
    FormSection* modelSection() const { return m_modelSection; }
    FormSection* connectionSection() const { return m_connection; }
    // Hidden while no printers are found.
    FormSection* nearbySection() const { return m_nearby; }
    // The row of the remembered printer, or none.
    QWidget* rememberedRow() const { return m_rememberedRow; }
    // Named after its kind: "searching", "connecting", "failed" or "prompt".
    QWidget* searchRow() const { return m_searchRow; }
    RowLabel* queueLabel() const { return m_queueLabel; }
    QLabel* queueAdded() const { return m_queueAdded; }
    QPushButton* addPrinterButton() const { return m_addPrinter; }
    SwitchToggle* openAtLoginSwitch() const { return m_openAtLogin; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A problem shown on the row of the remembered printer.
    struct Failure {
        QString title;
        QString message;
        Recovery recovery;
        std::function<void()> retry;
    };

    std::optional<Failure> failure() const;
    void buildModelSection();
    void buildAppsSection();
    void redraw();
    void redrawConnection();
    void redrawNearby();
    QList<QWidget*> connectionSuccessors(const FocusSuccession& held) const;
    QString connectionKey() const;
    QWidget* makeRememberedRow(const QString& name);
    QToolButton* makeMoreButton();
    QWidget* makeSearchRow();
    QWidget* makeFailedSearchRow(const QString& title, const QString& message, Recovery recovery);
    QWidget* makeSearchPrompt();

    AppModel& m_model;
    WizardModel& m_printer;
    RedrawCoalescer* m_redraw;
    FormSection* m_modelSection = nullptr;
    FormSection* m_connection = nullptr;
    FormSection* m_nearby = nullptr;
    FormSection* m_apps = nullptr;
    ProfilePicker* m_profilePicker = nullptr;
    QWidget* m_rememberedRow = nullptr;
    QWidget* m_searchRow = nullptr;
    QString m_connectionKey;
    QString m_nearbyKey;
    RowLabel* m_queueLabel = nullptr;
    QLabel* m_queueAdded = nullptr;
    QPushButton* m_addPrinter = nullptr;
    SwitchToggle* m_openAtLogin = nullptr;
};

} // namespace dotwren
