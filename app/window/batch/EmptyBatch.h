#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

namespace dotwren {

// What the Print pane shows while the batch is empty: an invitation to add files or a test label.
class EmptyBatch : public QWidget {
    Q_OBJECT
public:
    EmptyBatch(std::function<void()> chooseFiles, std::function<void()> testLabel, QWidget* parent = nullptr);

    QPushButton* addFilesButton() const { return m_addFiles; }
    QPushButton* testLabelButton() const { return m_testLabel; }

private:
    QPushButton* m_addFiles;
    QPushButton* m_testLabel;
};

} // namespace dotwren
