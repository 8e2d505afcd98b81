#pragma once

#include <QWidget>

class QLabel;

namespace dotwren {

class SymbolView;

// A dimmed symbol beside a short text that wraps and is never cut.
class Hint : public QWidget {
public:
    Hint(const QString& symbol, const QString& text, QWidget* parent = nullptr);

    QString text() const;
    QString symbol() const;

private:
    SymbolView* m_symbol;
    QLabel* m_text;
};

} // namespace dotwren
