#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

namespace dotwren {

class HeaderModel;
class SymbolView;

// The status at the top of the status menu: an icon, the title, up to two lines of detail and, while a
// label is sent, a progress bar. Always 300 wide; its height follows the detail.
class HeaderView : public QWidget {
public:
    explicit HeaderView(HeaderModel& model, QWidget* parent = nullptr);

    // The status menu may show its items disabled; the header keeps its colours all the same.
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    void keepColoursWhenDisabled();

    HeaderModel& m_model;
    SymbolView* m_icon;
    QLabel* m_title;
    QLabel* m_detail;
    QProgressBar* m_progress;
    // The progress bar with the room above it, shown only while there is progress.
    QWidget* m_progressRow;
    bool m_adjustingPalette = false;
};

} // namespace dotwren
