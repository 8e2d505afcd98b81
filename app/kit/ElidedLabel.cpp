/*
 * Shows one line of plain text cut with an ellipsis to fit the label's width. setFullText keeps
 * the full string, and elide sets the shown text again after every text, size or font change. The
 * size hints ask for the full width but accept zero, so layouts may shrink the label without
 * limit.
 */
#include "app/kit/ElidedLabel.h"

#include <QEvent>

namespace dotwren {

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void ElidedLabel::setFullText(const QString& text)
{
    // Setting the same text again does nothing, so the tooltip is not cleared.
    if (text == m_fullText)
        return;
    m_fullText = text;
    setToolTip(QString());
    elide();
}

// A minimum width of 0 lets the layout give the label any width; elide makes the text fit.
QSize ElidedLabel::minimumSizeHint() const { return { 0, QLabel::minimumSizeHint().height() }; }

QSize ElidedLabel::sizeHint() const
{
    // The preferred width is the full text's width, so the label asks for all of it where there is
    // room.
    return { fontMetrics().horizontalAdvance(m_fullText), QLabel::sizeHint().height() };
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        elide();
}

void ElidedLabel::elide()
{
    // The width comes from contentsRect, so margins and frames are not used for text.
    const QString shown = fontMetrics().elidedText(m_fullText, Qt::ElideRight, contentsRect().width());
    // setText runs only when the shown text changes, which avoids extra updates on resizes that
    // change nothing.
    if (shown != text())
        setText(shown);
}

} // namespace dotwren
