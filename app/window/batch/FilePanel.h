#pragma once

#include <QFileDialog>
#include <QList>
#include <QUrl>

class QLabel;

namespace dotwren {

// The open panel for documents: PDFs and images, several files and folders in one go. "Add" takes the
// selected folders as they are, where a plain file dialog would enter them; a double click still does.
class FilePanel : public QFileDialog {
    Q_OBJECT
public:
    explicit FilePanel(QWidget* window);

    static const QString message;

    QLabel* messageLabel() const { return m_message; }
    // What the user confirmed, files and folders.
    const QList<QUrl>& chosen() const { return m_chosen; }

public slots:
    void accept() override;

private:
    void addMessageOnTop();
    void keepAddLabel();

    QLabel* m_message;
    QList<QUrl> m_chosen;
};

} // namespace dotwren
