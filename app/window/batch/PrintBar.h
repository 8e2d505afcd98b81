#pragma once

#include "core/settings/LabelSize.h"

#include <QWidget>

#include <functional>

class QComboBox;
class QLabel;
class QProgressBar;
class QPushButton;

namespace dotwren {

class AppModel;
class BatchModel;
class CopiesStepper;
class RedrawCoalescer;

// The Print pane's bottom bar: the printer and the label size on the left; on the right the progress and
// Stop while labels are sent, a spinner and the status while anything else runs, and the copies and the
// print button at rest.
class PrintBar : public QWidget {
    Q_OBJECT
public:
    PrintBar(AppModel& model, BatchModel& batch, std::function<void()> print, QWidget* parent = nullptr);

    // The label-size menu's key for a size: the first medium within less than 0.5 mm both ways, else "custom".
    static QString currentKey(const LabelSize& label);
    // The menu's extra entry for a size that matches no medium: "62 × 29 mm".
    static QString customName(const LabelSize& label);
    // The print button's title for this many labels (pages × copies).
    static QString printTitle(int labels);
    // The first line of the progress: "Printing" or "Printing label 2 of 5".
    static QString progressTitle(int index, int total);

    QLabel* printerLine() const { return m_printerLine; }
    QComboBox* sizeMenu() const { return m_sizeMenu; }
    CopiesStepper* copies() const { return m_copies; }
    QPushButton* printButton() const { return m_print; }
    QPushButton* setUpButton() const { return m_setUp; }
    QPushButton* stopButton() const { return m_stop; }
    QProgressBar* progress() const { return m_progress; }
    QLabel* progressLine() const { return m_progressLine; }
    QLabel* statusLine() const { return m_statusLine; }
    // The part shown for the current activity: printing, busy or idle.
    QWidget* statePart() const;
    // The control that speaks for what runs now: Stop while labels are sent, the status while anything
    // else runs; none at rest.
    QWidget* activityControl() const;

    // Clicks the print button when it is shown and enabled; what Return does in the window.
    void clickDefault();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* makePrintingPart();
    QWidget* makeBusyPart();
    QWidget* makeIdlePart();
    void redraw();
    void showPart(QWidget* shown);
    QWidget* focusTarget(QWidget* part) const;
    void redrawSizeMenu();
    void redrawIdle();
    void chooseSize(int entry);
    void tintProgress();

    AppModel& m_model;
    BatchModel& m_batch;
    std::function<void()> m_printAction;
    RedrawCoalescer* m_redraw;
    QLabel* m_printerLine;
    QComboBox* m_sizeMenu;
    QWidget* m_printing = nullptr;
    QWidget* m_busy = nullptr;
    QWidget* m_idle = nullptr;
    QLabel* m_progressLine = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_stop = nullptr;
    QProgressBar* m_spinner = nullptr;
    QLabel* m_statusLine = nullptr;
    CopiesStepper* m_copies = nullptr;
    QPushButton* m_print = nullptr;
    QPushButton* m_setUp = nullptr;
};

} // namespace dotwren
