/*
 * Starts from the current status text, so the header is filled before the first update arrives.
 */
#include "app/tray/HeaderModel.h"

namespace dotwren {

HeaderModel::HeaderModel(QObject* parent)
    : QObject(parent)
    , m_status(StatusText::current())
{
}

void HeaderModel::setStatus(StatusText status)
{
    m_status = std::move(status);
    emit statusChanged();
}

} // namespace dotwren
