#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QSlider;

namespace dotwren {

// A labelled integer slider row: the title with the current value, then the low caption, the slider and
// the high caption. Each step is written at once; the row and its slider are named by the title.
class QualitySlider : public QWidget {
    Q_OBJECT
public:
    QualitySlider(const QString& title, int minimum, int maximum, const QString& low, const QString& high,
        std::function<void(int)> write, QWidget* parent = nullptr);

    // Gives the rows' titles, values and captions the width of the widest of each, so that rows one above
    // the other start and end their sliders at the same place.
    static void alignColumns(const std::vector<QualitySlider*>& rows);

    // A real value rounded to the nearest integer, halves away from zero.
    static int rounded(double value);

    // Shows the stored value without writing it back.
    void setValue(int value);
    int value() const;
    // Writes a real value that arrives from outside the slider's own steps.
    void setRealValue(double value);

    const QString& title() const { return m_title; }
    QSlider* slider() const { return m_slider; }
    QLabel* valueLabel() const { return m_valueLabel; }
    QLabel* lowCaption() const { return m_low; }
    QLabel* highCaption() const { return m_high; }

private:
    QString m_title;
    std::function<void(int)> m_write;
    QLabel* m_titleLabel;
    QLabel* m_valueLabel;
    QLabel* m_low;
    QSlider* m_slider;
    QLabel* m_high;
};

} // namespace dotwren
