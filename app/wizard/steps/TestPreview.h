#pragma once

#include <QImage>
#include <QWidget>

namespace dotwren {

// The test label as it will print, on white in a 114 × 170 frame with an outline and a soft shadow.
class TestPreview : public QWidget {
public:
    explicit TestPreview(QWidget* parent = nullptr);

    // A null image shows a plain white label.
    void setImage(const QImage& image);
    const QImage& image() const { return m_image; }

    // Where the image is drawn inside the frame.
    QRect imageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

} // namespace dotwren
