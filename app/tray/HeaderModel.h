#pragma once

#include "app/models/StatusText.h"

#include <QObject>

namespace dotwren {

// The status shown at the top of the status menu.
class HeaderModel : public QObject {
    Q_OBJECT

public:
    explicit HeaderModel(QObject* parent = nullptr);

    const StatusText& status() const { return m_status; }
    // Notifies on every assignment, equal or not.
    void setStatus(StatusText status);

signals:
    void statusChanged();

private:
    StatusText m_status;
};

} // namespace dotwren
