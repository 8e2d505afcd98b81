#pragma once

#include <QLabel>

namespace dotwren {

// Body text of the assistant: wraps to the width offered and always takes the height it needs.
class Paragraph : public QLabel {
public:
    explicit Paragraph(const QString& text, QWidget* parent = nullptr);
};

} // namespace dotwren
