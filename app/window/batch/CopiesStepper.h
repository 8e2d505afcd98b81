#pragma once

#include <QSpinBox>

namespace dotwren {

// The number of copies of each label, 1 to 99, shown as "1 copy" or "n copies".
class CopiesStepper : public QSpinBox {
    Q_OBJECT
public:
    explicit CopiesStepper(QWidget* parent = nullptr);

    static QString copiesText(int copies);
    static QString spokenValue(int copies);

protected:
    QString textFromValue(int value) const override;
    int valueFromText(const QString& text) const override;
    QValidator::State validate(QString& input, int& pos) const override;

private:
    void updateSpokenValue(int copies);
};

} // namespace dotwren
