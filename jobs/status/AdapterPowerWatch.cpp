#include "jobs/status/AdapterPowerWatch.h"

#include "core/base/UserError.h"
#include "jobs/pipeline/JobQueue.h"
#include "jobs/status/StatusCenter.h"
#include "links/ble/BleCentral.h"
#include "links/ble/BlePlatform.h"

namespace dotwren {

AdapterPowerWatch::AdapterPowerWatch()
{
    // Made on the queue, where its callbacks arrive; the caller does not wait for a job under way.
    jobQueue().async([this] { m_central = blePlatform()->makeCentral(*this, jobQueue()); });
}

AdapterPowerWatch::~AdapterPowerWatch()
{
    jobQueue().sync([this] { m_central.reset(); });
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
