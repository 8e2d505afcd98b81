/*
 * The simulated radio keeps one mutex-guarded table of devices, each holding its configuration,
 * the one central it may be linked to, connect and cancel counts, bytes received since connecting,
 * the writes recorded and the characteristics with notifications on. Tests drive it from outside
 * (setState, addDevice, changeDevice, sendFromPrinter, the one-shot hooks) and read back what the
 * transports did through the counters. Simulated centrals and peripherals use the other side
 * (attach, startScan, connect, write, setNotifying) on their queue. Calls into centrals happen
 * while the lock is held; only the one-shot hooks run after it is released. Looking up an
 * identifier that is not in the table throws std::out_of_range.
 */
#include "tests/support/SimBleRadio.h"

#include "tests/support/SimBleCentral.h"
#include "tests/support/SimulatedMunbyn.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace dotwren::test {

std::shared_ptr<SimBleRadio> SimBleRadio::install()
{
    // make_shared is required here: makeCentral calls shared_from_this, which only works on a
    // radio owned by a shared_ptr.
    auto radio = std::make_shared<SimBleRadio>();
    installBlePlatform(radio);
    return radio;
}

void SimBleRadio::setState(BleCentralState state)
{
    std::lock_guard guard(m_lock);
    m_state = state;
    // Every attached central hears the new state, including unknown, whereas attach withholds
    // unknown.
    for (SimBleCentral* central : m_centrals)
        central->reportState(state);
}

void SimBleRadio::setAuthorization(BleAuthorization authorization)
{
    std::lock_guard guard(m_lock);
    m_authorization = authorization;
}

void SimBleRadio::setPairedDeviceNames(std::vector<std::optional<std::string>> names)
{
    std::lock_guard guard(m_lock);
    m_paired = std::move(names);
}

Uuid SimBleRadio::addDevice(SimBleDevice device)
{
    std::lock_guard guard(m_lock);
    // A duplicate identifier throws before anything is added, so identifiers stay unique; entry()
    // relies on this because it returns the first match.
    if (std::any_of(
            m_devices.begin(), m_devices.end(), [&](const Entry& known) { return known.config.id == device.id; }))
        throw std::invalid_argument("a simulated device with this identifier is already in reach");
    Entry added;
    added.config = std::move(device);
    m_devices.push_back(std::move(added));
    // Scanning centrals hear the device only if its configuration says it advertises; a silent
    // device stays unheard until it is changed to advertise and advertise() is called.
    advertiseLocked(m_devices.back());
    return m_devices.back().config.id;
}

void SimBleRadio::changeDevice(const Uuid& id, const std::function<void(SimBleDevice&)>& change)
{
    std::lock_guard guard(m_lock);
    // The change runs under the lock, so it must not call back into the radio: std::mutex is not
    // recursive and the call would deadlock.
    change(entry(id).config);
}

void SimBleRadio::advertise(const Uuid& id)
{
    std::lock_guard guard(m_lock);
    advertiseLocked(entry(id));
}

// The caller must already hold m_lock.
void SimBleRadio::advertiseLocked(const Entry& entry)
{
    if (!entry.config.advertising)
        return;
    for (SimBleCentral* central : m_scanning)
        central->reportDiscovery(entry.config.id, entry.config.localName, entry.config.rssi);
}

void SimBleRadio::sendFromPrinter(const Uuid& id, const std::vector<std::uint8_t>& bytes)
{
    std::lock_guard guard(m_lock);
    const Entry& device = entry(id);
    // Bytes go only to the first characteristic in the set's order, and only while some central is
    // linked; otherwise they are dropped without a trace.
    if (device.link && !device.notifying.empty())
        device.link->reportNotification(id, *device.notifying.begin(), bytes);
}

int SimBleRadio::connectAttempts(const Uuid& id) const
{
    std::lock_guard guard(m_lock);
    return entry(id).attempts;
}

int SimBleRadio::cancels(const Uuid& id) const
{
    std::lock_guard guard(m_lock);
    return entry(id).cancels;
}

bool SimBleRadio::isConnected(const Uuid& id) const
{
    std::lock_guard guard(m_lock);
    return entry(id).link != nullptr;
}

std::vector<SimWrite> SimBleRadio::writes(const Uuid& id) const
{
    std::lock_guard guard(m_lock);
    return entry(id).writes;
}

std::set<BleUuid> SimBleRadio::notifying(const Uuid& id) const
{
    std::lock_guard guard(m_lock);
    return entry(id).notifying;
}

int SimBleRadio::scanStarts() const
{
    std::lock_guard guard(m_lock);
    return m_scanStarts;
}

int SimBleRadio::scanStops() const
{
    std::lock_guard guard(m_lock);
    return m_scanStops;
}

bool SimBleRadio::isScanning() const
{
    std::lock_guard guard(m_lock);
    return !m_scanning.empty();
}

BleAuthorization SimBleRadio::authorization() const
{
    std::lock_guard guard(m_lock);
    return m_authorization;
}

std::vector<std::optional<std::string>> SimBleRadio::pairedDeviceNames() const
{
    std::lock_guard guard(m_lock);
    return m_paired;
}

std::unique_ptr<BleCentral> SimBleRadio::makeCentral(BleCentralDelegate& delegate, SerialQueue& queue)
{
    return std::make_unique<SimBleCentral>(shared_from_this(), delegate, queue);
}

BleCentralState SimBleRadio::state() const
{
    std::lock_guard guard(m_lock);
    return m_state;
}

void SimBleRadio::attach(SimBleCentral& central)
{
    std::lock_guard guard(m_lock);
    m_centrals.push_back(&central);
    // A central reports the adapter's state soon after it is made; an unknown one never.
    if (m_state != BleCentralState::unknown)
        central.reportState(m_state);
}

void SimBleRadio::detach(SimBleCentral& central)
{
    std::lock_guard guard(m_lock);
    // Unlinking the devices keeps the table from holding a pointer to a central that is going
    // away.
    std::erase(m_centrals, &central);
    m_scanning.erase(&central);
    for (Entry& device : m_devices)
        if (device.link == &central)
            device.link = nullptr;
}

void SimBleRadio::startScan(SimBleCentral& central)
{
    std::function<void()> work;
    {
        std::lock_guard guard(m_lock);
        ++m_scanStarts;
        m_scanning.insert(&central);
        // A central that starts scanning hears every advertising device at once; devices added or
        // re-advertised later reach it through advertiseLocked.
        for (const Entry& device : m_devices)
            if (device.config.advertising)
                central.reportDiscovery(device.config.id, device.config.localName, device.config.rssi);
        // Exchanging with nullptr empties the hook, so the work runs for one scan start only.
        work = std::exchange(m_atScanStart, nullptr);
    }
    // Outside the lock: the work may change the radio.
    if (work)
        work();
}

void SimBleRadio::stateRead()
{
    std::function<void()> work;
    {
        std::lock_guard guard(m_lock);
        // As with the scan hook, the work runs once and outside the lock, so it may call back into
        // the radio.
        work = std::exchange(m_atStateRead, nullptr);
    }
    if (work)
        work();
}

void SimBleRadio::atNextStateRead(std::function<void()> work)
{
    std::lock_guard guard(m_lock);
    m_atStateRead = std::move(work);
}

void SimBleRadio::atNextScanStart(std::function<void()> work)
{
    std::lock_guard guard(m_lock);
    m_atScanStart = std::move(work);
}

void SimBleRadio::stopScan(SimBleCentral& central)
{
    std::lock_guard guard(m_lock);
    ++m_scanStops;
    m_scanning.erase(&central);
}

bool SimBleRadio::isKnown(const Uuid& id) const
{
    std::lock_guard guard(m_lock);
    return std::any_of(m_devices.begin(), m_devices.end(),
        [&](const Entry& device) { return device.config.id == id && device.config.known; });
}

std::vector<Uuid> SimBleRadio::connectedOffering(const BleUuid& service) const
{
    std::lock_guard guard(m_lock);
    std::vector<Uuid> ids;
    for (const Entry& device : m_devices) {
        const auto& services = device.config.services;
        // Only devices marked as connected to the system count, whether or not they advertise.
        if (device.config.connectedToSystem && std::any_of(services.begin(), services.end(), [&](const auto& offered) {
                return offered.uuid == service;
            }))
            ids.push_back(device.config.id);
    }
    return ids;
}

SimConnect SimBleRadio::connect(const Uuid& id, SimBleCentral& central)
{
    std::lock_guard guard(m_lock);
    Entry& device = entry(id);
    const auto& script = device.config.connects;
    // The script is indexed by attempt and its last outcome repeats: with three outcomes, attempts
    // 0, 1 and 2 take them in order, and attempt 3 and later take the third again. An empty script
    // always answers.
    const SimConnect outcome = script.empty()
        ? SimConnect::answer()
        : script[std::min(static_cast<std::size_t>(device.attempts), script.size() - 1)];
    ++device.attempts;
    // A new link resets the byte count, the confirmed-write count and the notifications; attempts,
    // cancels and recorded writes carry over from earlier links.
    if (outcome.kind == SimConnect::answers) {
        device.link = &central;
        device.received = 0;
        device.writesWithResponse = 0;
        device.notifying.clear();
    }
    return outcome;
}

bool SimBleRadio::cancel(const Uuid& id, const SimBleCentral& central)
{
    std::lock_guard guard(m_lock);
    Entry& device = entry(id);
    // The cancel is counted even when the link is down or belongs to another central, and then
    // nothing else changes.
    ++device.cancels;
    const bool wasLinked = device.link == &central;
    if (wasLinked)
        device.link = nullptr;
    return wasLinked;
}

bool SimBleRadio::isLinked(const Uuid& id, const SimBleCentral& central) const
{
    std::lock_guard guard(m_lock);
    return entry(id).link == &central;
}

SimBleDevice SimBleRadio::device(const Uuid& id) const
{
    std::lock_guard guard(m_lock);
    return entry(id).config;
}

bool SimBleRadio::hasRoom(const Uuid& id) const
{
    std::lock_guard guard(m_lock);
    return !stalled(entry(id));
}

bool SimBleRadio::stalled(const Entry& device) const
{
    // A device without stallAfterBytes never stalls. With a value of 100, hasRoom turns false once
    // writes since connecting add up to 100 bytes.
    return device.config.stallAfterBytes && device.received >= *device.config.stallAfterBytes;
}

SimBleRadio::WriteOutcome SimBleRadio::write(const Uuid& id, const SimBleCentral& central,
    const BleUuid& characteristic, BleWriteType type, const std::vector<std::uint8_t>& bytes)
{
    std::lock_guard guard(m_lock);
    Entry& device = entry(id);
    // A write on a link that is gone goes nowhere, as on a real radio.
    if (device.link != &central)
        return {};
    const bool withResponse = type == BleWriteType::withResponse;
    // The check comes before this write's bytes are added, so the write that crosses the limit is
    // still confirmed. With a limit of 100 and 80 bytes received, a 40-byte write is confirmed and
    // the next one is not.
    const bool confirmable = !stalled(device);
    device.received += bytes.size();
    // Writes are recorded and handed to the printer even while the device is stalled.
    device.writes.push_back(SimWrite { characteristic, withResponse, bytes });
    if (device.config.printer && characteristic == device.config.printerInput)
        device.config.printer->receive(bytes);
    // The drop happens only after the bytes have reached the printer, so a test sees the last
    // write printed and the link lost.
    if (device.config.dropAfterBytes && device.received >= *device.config.dropAfterBytes) {
        device.link = nullptr;
        return { false, std::nullopt, true };
    }
    // A write without response is never confirmed, and a stalled write with response gets no
    // answer at all.
    if (!withResponse || !confirmable)
        return {};
    ++device.writesWithResponse;
    // The count covers confirmed writes with response since connecting: a value of 2 fails the
    // second of them.
    if (device.config.writeErrorOnWrite == device.writesWithResponse)
        return { true, BleError { BleError::centralDomain, 3, "Writing is not permitted." }, false };
    return { true, std::nullopt, false };
}

void SimBleRadio::setNotifying(const Uuid& id, const BleUuid& characteristic, bool enabled)
{
    std::lock_guard guard(m_lock);
    Entry& device = entry(id);
    if (enabled)
        device.notifying.insert(characteristic);
    else
        device.notifying.erase(characteristic);
}

// The non-const overload reuses the const lookup and removes const from its result, since the
// caller holds a non-const radio.
SimBleRadio::Entry& SimBleRadio::entry(const Uuid& id) { return const_cast<Entry&>(std::as_const(*this).entry(id)); }

const SimBleRadio::Entry& SimBleRadio::entry(const Uuid& id) const
{
    const auto found
        = std::find_if(m_devices.begin(), m_devices.end(), [&](const Entry& device) { return device.config.id == id; });
    if (found == m_devices.end())
        throw std::out_of_range("no simulated device " + id.text());
    return *found;
}

} // namespace dotwren::test
