#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace dotwren {

// One section of a grouped form: a header, a rounded panel whose rows are separated by lines, and an
// optional footnote under it.
class FormSection : public QWidget {
    Q_OBJECT
public:
    explicit FormSection(const QString& header, QWidget* parent = nullptr);

    QLabel* header() const { return m_header; }
    // None while the section has no footer.
    QLabel* footer() const { return m_footer; }
    QWidget* panel() const { return m_panel; }
    const QList<QWidget*>& rows() const { return m_rows; }

    void addRow(QWidget* row);
    // Deletes every row.
    void clearRows();
    // An empty text removes the footer.
    void setFooter(const QString& text);

private:
    QLabel* m_header;
    QWidget* m_panel;
    QVBoxLayout* m_panelLayout;
    QLabel* m_footer = nullptr;
    QList<QWidget*> m_rows;
};

} // namespace dotwren
