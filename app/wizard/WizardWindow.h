#pragma once

#include "app/wizard/WizardModel.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace dotwren {

class WizardView;

// The controller of the setup assistant's window, over the one WizardModel of the process. The window
// exists while it is open; reopening builds a new one on the same model, so the assistant goes on where
// it was.
class WizardWindow : public QObject {
    Q_OBJECT

public:
    // Made on first use, on the main thread, and kept for the life of the process.
    static WizardWindow& shared();

    WizardModel& model() { return m_model; }
    bool isOpen() const { return m_window != nullptr; }
    // The open window, or none.
    QWidget* window() const { return m_window; }

    // Opens the window or brings it to the front; with a step, moves the assistant there first.
    void show(std::optional<WizardStep> step = std::nullopt);

    // The window's height for a printer model: the Bluetooth Classic models show two more rows.
    static int heightFor(PrinterProfile profile);

signals:
    // After Done, once the window closed: the print window opens.
    void finished();

private:
    WizardWindow();

    void build();
    void fitTo(PrinterProfile profile);
    void windowWillClose();

    WizardModel& m_model = WizardModel::shared();
    QPointer<QWidget> m_window;
    QPointer<WizardView> m_view;
};

} // namespace dotwren
