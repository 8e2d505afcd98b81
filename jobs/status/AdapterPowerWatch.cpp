#include "jobs/status/AdapterPowerWatch.h"

#include "core/base/UserError.h"
#include "jobs/status/StatusCenter.h"
#include "links/ble/BleCentral.h"
#include "links/ble/BlePlatform.h"

namespace dotwren {

AdapterPowerWatch::AdapterPowerWatch()
    : m_queue("dotwren.power")
{
    // Made on the queue, where its callbacks arrive.
    m_central = m_queue.sync([this] { return blePlatform()->makeCentral(*this, m_queue); });
}

AdapterPowerWatch::~AdapterPowerWatch()
{
    m_queue.sync([this] { m_central.reset(); });
}

void AdapterPowerWatch::centralManagerDidUpdateState(BleCentralState state)
{
    if (state == BleCentralState::poweredOn)
        clearBluetoothOffError();
}

void clearBluetoothOffError()
{
    StatusCenter::shared().update([](StatusCenter::Snapshot& snapshot) {
        if (snapshot.lastError && snapshot.lastError->error.title == UserError::bluetoothOff.title)
            snapshot.lastError.reset();
    });
}

} // namespace dotwren
