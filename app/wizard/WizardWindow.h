#pragma once

#include "app/wizard/WizardModel.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace dotwren {

class WizardView;

// The controller of the setup assistant's window; it owns the one WizardModel of the process. The window
// exists while it is open; reopening builds a new one on the same model, so the assistant goes on where
// it was.
class WizardWindow : public QObject {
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

    // Opens the print window after Done; the print window's owner sets it.
    std::function<void()> openPrintWindow;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WizardWindow();

    void build();
    void bringToFront();
    void windowWillClose();

    WizardModel m_model;
    QPointer<QWidget> m_window;
    QPointer<WizardView> m_view;
};

} // namespace dotwren
