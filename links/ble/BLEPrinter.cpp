/*
 * Finds, connects to and writes to a Bluetooth LE label printer through the installed BLE
 * platform. Central and peripheral calls and the state the platform's delegate callbacks fill
 * (sightings, the discovered device, connection, characteristics, acks, write errors, flush) are
 * touched inside m_queue.sync, while the calling thread polls that state with wait. connect tries
 * the saved and already connected devices before scanning. open runs connection, service and
 * characteristic discovery and the choice of writer and listener, up to three attempts. send needs
 * the peripheral and writer that open left, and disconnect drops both.
 */
#include "links/ble/BLEPrinter.h"

#include "core/base/Log.h"
#include "core/base/MainQueue.h"
#include "links/base/ProcessStop.h"
#include "links/base/TimeScale.h"
#include "links/ble/BleCentral.h"
#include "links/ble/BleCharacteristic.h"
#include "links/ble/BlePeripheral.h"
#include "links/ble/BlePlatform.h"
#include "links/ble/BleService.h"
#include "links/ble/SlicePacer.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace dotwren {

namespace {

using Clock = std::chrono::steady_clock;

// A send that makes no progress for this long has stalled.
constexpr double stallSeconds = 8;

// Sleeps for the scaled duration, so tests with a small factor barely wait.
void pause(double seconds) { std::this_thread::sleep_for(scaled(seconds)); }

// Cancellation is recognised by its title alone, so a cancelled error carrying details still
// counts.
bool isCancellation(const UserError& error) { return error.title == UserError::cancelled.title; }

std::string upperCased(const std::string& text) { return QString::fromStdString(text).toUpper().toStdString(); }

std::vector<std::string> upperCased(const std::vector<std::string>& names)
{
    std::vector<std::string> upper;
    for (const std::string& name : names)
        upper.push_back(upperCased(name));
    return upper;
}

bool canWrite(const BleCharacteristic& characteristic)
{
    return characteristic.properties() & (BleCharacteristic::writeWithoutResponse | BleCharacteristic::write);
}

std::optional<BleUuid> serviceUuid(const BleCharacteristic& characteristic)
{
    const auto service = characteristic.service();
    return service ? service->uuid() : std::nullopt;
}

using Characteristics = std::vector<std::shared_ptr<BleCharacteristic>>;

// The first characteristic that passes a rule, the rules tried in order of preference.
std::shared_ptr<BleCharacteristic> chooseWriter(const Characteristics& characteristics)
{
    // Example: a characteristic with writeUUID wins even when it is listed after a writable one in
    // the known service, since each rule scans the whole list before the next rule is tried.
    const std::function<bool(const BleCharacteristic&)> rules[] = {
        [](const BleCharacteristic& c) { return c.uuid() == BLEPrinter::writeUUID(); },
        [](const BleCharacteristic& c) { return canWrite(c) && serviceUuid(c) == BLEPrinter::serviceUUID(); },
        [](const BleCharacteristic& c) {
            // A characteristic outside any known service counts as generic access, which never prints.
            return canWrite(c) && !BLEPrinter::standardServices().contains(serviceUuid(c).value_or(BleUuid("1800")));
        },
    };
    for (const auto& rule : rules)
        for (const auto& characteristic : characteristics)
            if (rule(*characteristic))
                return characteristic;
    return nullptr;
}

std::shared_ptr<BleCharacteristic> chooseListener(
    const Characteristics& characteristics, const BleCharacteristic& writer)
{
    // The notify UUID is taken wherever it sits; failing that, any characteristic that can notify
    // in the writer's own service.
    for (const auto& characteristic : characteristics)
        if (characteristic->uuid() == BLEPrinter::notifyUUID())
            return characteristic;
    for (const auto& characteristic : characteristics)
        if (characteristic->service() == writer.service() && (characteristic->properties() & BleCharacteristic::notify))
            return characteristic;
    return nullptr;
}

// Example: {0x0A, 0xFF} gives "0A FF".
std::string hexBytes(const std::vector<std::uint8_t>& bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::uint8_t byte : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

// A write ends the job as interrupted when the link reported an error or went down meanwhile.
void throwIfLinkLost(const std::optional<BleError>& error, bool connected)
{
    // A reported error wins over a lost link, so its description reaches the user.
    if (error)
        throw UserError::interrupted.withDetails(error->description);
    if (!connected)
        throw UserError::interrupted;
}

} // namespace

BLEPrinter::BLEPrinter(const std::vector<std::string>& names)
    : m_queue("dotwren.ble")
    , m_names(upperCased(names))
    , m_onStateChange(std::make_shared<Guarded<StateCallback>>())
{
    // Made on the queue, so that whatever the central creates lives on the thread of its callbacks.
    m_central = m_queue.sync([this] { return blePlatform()->makeCentral(*this, m_queue); });
}

BLEPrinter::~BLEPrinter()
{
    // A released transport does nothing more: no callback, no state report still on its way.
    m_queue.sync([this] { m_central.reset(); });
    // Clearing the shared callback slot turns a state report already queued for the main thread
    // into a no-op.
    setOnStateChange({});
}

const BleUuid& BLEPrinter::serviceUUID()
{
    static const BleUuid uuid("49535343-FE7D-4AE5-8FA9-9FAFD205E455");
    return uuid;
}

const BleUuid& BLEPrinter::writeUUID()
{
    static const BleUuid uuid("49535343-8841-43F4-A8D4-ECBE34729BB3");
    return uuid;
}

const BleUuid& BLEPrinter::notifyUUID()
{
    static const BleUuid uuid("49535343-1E4D-4BD9-BA61-23C647249616");
    return uuid;
}

const std::set<BleUuid>& BLEPrinter::standardServices()
{
    static const std::set<BleUuid> services { BleUuid("1800"), BleUuid("1801"), BleUuid("180A"), BleUuid("180F") };
    return services;
}

bool BLEPrinter::isAuthorized() { return blePlatform()->authorization() == BleAuthorization::allowedAlways; }

bool BLEPrinter::isDenied()
{
    const BleAuthorization authorization = blePlatform()->authorization();
    return authorization == BleAuthorization::denied || authorization == BleAuthorization::restricted;
}

BLEPrinter::StateCallback BLEPrinter::onStateChange() const { return m_onStateChange->get(); }

void BLEPrinter::setOnStateChange(StateCallback callback) { m_onStateChange->exchange(std::move(callback)); }

// Example: maximum 512 and chunk 100 give 100; a reported maximum of 0, or any length under 21,
// gives 20.
int BLEPrinter::sliceLength(int maximumWrite, int chunk)
{
    const int length = std::min(maximumWrite, chunk);
    return length < 21 ? 20 : length;
}

std::uint32_t BLEPrinter::slicePauseMicroseconds(int sliceLength, double pacingMs)
{
    // Example: 180-byte slices at 2 ms pacing give 180 × 2000 / 180 = 2000 µs; NaN or negative
    // input fails the test below and gives 0.
    const double micros = std::trunc(sliceLength * (pacingMs * 1000) / 180);
    // Only finite, non-negative pauses that fit the count are meaningful; anything else is clamped.
    if (!(micros > 0))
        return 0;
    return static_cast<std::uint32_t>(std::min(micros, double(std::numeric_limits<std::uint32_t>::max())));
}

// Checks the condition once before anything else, so an already true condition returns even with
// an expired or zero time-out.
void BLEPrinter::wait(double seconds, const UserError& error, const std::function<bool()>& condition)
{
    const auto deadline = Clock::now() + scaled(seconds);
    if (m_queue.sync(condition))
        return;
    for (;;) {
        // Until a link is open there is no label to stop: a process asked to stop ends here.
        if (!m_peripheral && ProcessStop::raised())
            throw UserError::cancelled;
        // The deadline is checked before each pause, so a wait may overshoot it by one 5 ms poll.
        if (Clock::now() > deadline)
            throw error;
        pause(0.005);
        if (m_queue.sync(condition))
            return;
    }
}

bool BLEPrinter::matches(const std::optional<std::string>& name) const
{
    if (!name)
        return false;
    // With no names configured every name fails, so no device matches.
    const std::string upper = upperCased(*name);
    if (upper.empty())
        return false;
    // A name passes when it begins with or contains an entry; containing covers both.
    return std::any_of(m_names.begin(), m_names.end(),
        [&](const std::string& entry) { return upper.find(entry) != std::string::npos; });
}

void BLEPrinter::ensurePoweredOn()
{
    // Up to 10 seconds for the central to leave the unknown and resetting states; a state that
    // stays there ends as bluetoothNotReady.
    wait(10, UserError::bluetoothNotReady, [this] {
        const BleCentralState state = m_central->state();
        return state != BleCentralState::unknown && state != BleCentralState::resetting;
    });
    switch (m_queue.sync([this] { return m_central->state(); })) {
    case BleCentralState::poweredOn:
        return;
    case BleCentralState::unsupported:
        // Unsupported means no usable adapter while the Bluetooth service runs, and a stopped
        // service otherwise.
        throw blePlatform()->serviceRunning() ? UserError::bluetoothUnsupported : UserError::bluetoothNotRunning;
    case BleCentralState::unauthorized:
        throw UserError::bluetoothDenied;
    case BleCentralState::poweredOff:
        throw UserError::bluetoothOff;
    default:
        throw UserError::bluetoothNotReady;
    }
}

void BLEPrinter::stopScan()
{
    m_queue.sync([this] { m_central->stopScan(); });
}

std::vector<NearbyDevice> BLEPrinter::scan(
    double seconds, const DevicesCallback& onUpdate, const DevicesTest& stopWhen, const CancelTest& isCancelled)
{
    ensurePoweredOn();
    m_queue.sync([this] {
        // Sightings from an earlier scan are cleared, so the list holds only devices seen in this
        // one.
        m_seen.clear();
        m_central->scanForPeripherals();
    });
    const auto deadline = Clock::now() + scaled(seconds);
    std::vector<NearbyDevice> list;
    try {
        while (Clock::now() < deadline) {
            // Each half-second round reports the list, then honours a process stop, then the
            // caller's stop test or cancel test.
            pause(0.5);
            list = m_queue.sync([this] { return nearbyList(); });
            if (onUpdate)
                onUpdate(list);
            if (ProcessStop::raised())
                throw UserError::cancelled;
            if ((stopWhen && stopWhen(list)) || (isCancelled && isCancelled()))
                break;
        }
    } catch (...) {
        // The scan is stopped on every exit, the thrown ones included.
        stopScan();
        throw;
    }
    stopScan();
    return list;
}

std::vector<NearbyDevice> BLEPrinter::nearbyList() const
{
    std::vector<NearbyDevice> list;
    for (const auto& [id, sighting] : m_seen)
        list.push_back(NearbyDevice { id, sighting.name, sighting.rssi, matches(sighting.name), false });
    std::stable_sort(list.begin(), list.end(),
        [](const NearbyDevice& a, const NearbyDevice& b) { return a.match != b.match ? a.match : a.rssi > b.rssi; });
    return list;
}

BLEPrinter::Reached BLEPrinter::connect(const std::optional<Uuid>& savedID, double scanSeconds)
{
    ensurePoweredOn();
    const auto candidates = m_queue.sync([&] {
        std::vector<std::shared_ptr<BlePeripheral>> list;
        if (savedID)
            list = m_central->retrievePeripherals(*savedID);
        for (const auto& connected : m_central->retrieveConnectedPeripherals(serviceUUID()))
            if (matches(connected->name()))
                list.push_back(connected);
        return list;
    });
    std::optional<UserError> candidateError;
    for (const auto& candidate : candidates) {
        try {
            open(candidate);
            return { candidate->identifier(), candidate->name().value_or("printer") };
        } catch (const UserError& error) {
            if (isCancellation(error))
                throw;
            // Only the last candidate's error is kept, for searchFailure to weigh after the scan.
            candidateError = error;
        }
    }

    m_queue.sync([this] {
        // A result left over from an earlier search must not count as found.
        m_discovered.reset();
        m_discoveredName.reset();
        m_central->scanForPeripherals();
    });
    try {
        wait(scanSeconds, UserError::printerNotFound, [this] { return m_discovered != nullptr; });
    } catch (const UserError& error) {
        stopScan();
        if (isCancellation(error))
            throw;
        // A timed-out scan becomes the most telling error: paired in settings, then the
        // candidate's error, then not found.
        throw searchFailure(candidateError);
    }
    const auto [found, foundName] = m_queue.sync([this] {
        m_central->stopScan();
        return std::pair(m_discovered, m_discoveredName);
    });
    open(found);
    // The name seen while scanning is preferred, since it may be the advertised local name.
    return { found->identifier(), foundName ? *foundName : found->name().value_or("printer") };
}

UserError BLEPrinter::searchFailure(const std::optional<UserError>& candidateError) const
{
    if (const auto paired = pairedInSettings())
        return UserError::pairedInSettings(*paired);
    // No response from a candidate is dropped in favour of printerNotFound, since the scan found
    // nothing either.
    if (candidateError && candidateError->title != UserError::noResponse.title)
        return *candidateError;
    return UserError::printerNotFound;
}

void BLEPrinter::open(std::shared_ptr<BlePeripheral> peripheral)
{
    for (int attempt = 1;; ++attempt) {
        try {
            attemptOpen(peripheral);
            m_peripheral = peripheral;
            return;
        } catch (const UserError& failure) {
            // Every failed attempt cancels its connection, so the next attempt or the caller
            // starts from a closed link.
            m_queue.sync([&] { m_central->cancelPeripheralConnection(peripheral); });
            // A failure that needs the settings, a cancellation or the third attempt ends the
            // loop; other failures retry after 0.4 seconds.
            if (failure.recovery == Recovery::openBluetoothSettings || isCancellation(failure) || attempt == 3)
                throw;
        }
        pause(0.4);
        // Bluetooth may have restarted meanwhile: the next attempt goes to the device as the daemon
        // now running knows it.
        peripheral = m_queue.sync([&] {
            const auto known = m_central->retrievePeripherals(peripheral->identifier());
            return known.empty() ? peripheral : known.front();
        });
    }
}

void BLEPrinter::attemptOpen(const std::shared_ptr<BlePeripheral>& peripheral)
{
    m_queue.sync([&] {
        // Both flags are reset before connecting, so an answer left from an earlier attempt cannot
        // end this wait.
        m_isConnected = false;
        m_connectError.reset();
        peripheral->setDelegate(this);
        m_central->connect(peripheral);
    });
    // Six seconds for either callback; silence becomes noResponse.
    wait(6, UserError::noResponse, [this] { return m_isConnected || m_connectError; });
    if (const auto error = m_queue.sync([this] { return m_connectError; }))
        throw connectFailure(*error);
    discover(peripheral);
}

UserError BLEPrinter::connectFailure(const ConnectError& error) const
{
    if (const auto* userError = std::get_if<UserError>(&error))
        return *userError;
    const BleError& platformError = std::get<BleError>(error);
    // Only these two central-domain codes mean the stored pairing no longer fits; they send the
    // user to the settings with the paired name.
    const bool pairingBroken = platformError.domain == BleError::centralDomain
        && (platformError.code == BleError::peerRemovedPairingInformation
            || platformError.code == BleError::encryptionTimedOut);
    if (pairingBroken)
        return UserError::pairedInSettings(pairedInSettings().value_or("ITPP130B"))
            .withDetails(platformError.description);
    return UserError::noResponse.withDetails(platformError.description);
}

void BLEPrinter::discover(const std::shared_ptr<BlePeripheral>& peripheral)
{
    m_queue.sync([&] {
        m_characteristics.clear();
        // -1 marks that services are not yet known; the services callback sets the count and each
        // characteristics callback lowers it, so 0 means every service has answered.
        m_servicesLeft = -1;
        peripheral->discoverServices();
    });
    wait(8, UserError::notAPrinter, [this] { return m_servicesLeft == 0; });
    const auto characteristics = m_queue.sync([this] { return m_characteristics; });
    // A device reporting no services reaches 0 at once with no characteristics, and fails here
    // rather than waiting.
    if (characteristics.empty())
        throw UserError::notAPrinter;
    const auto writer = chooseWriter(characteristics);
    if (!writer)
        throw UserError::notAPrinter;
    m_writer = writer;
    // A missing listener is not an error; the printer's replies are then never logged.
    if (const auto listener = chooseListener(characteristics, *writer))
        m_queue.sync([&] { peripheral->setNotifyValue(true, listener); });
    const int perWrite
        = m_queue.sync([&] { return peripheral->maximumWriteValueLength(BleWriteType::withoutResponse); });
    say("Bluetooth channel: " + writer->uuid().text() + ", " + std::to_string(perWrite) + " bytes per write");
}

void BLEPrinter::send(
    const Bytes& bytes, int chunk, double pacingMs, const ProgressCallback& progress, const CancelTest& isCancelled)
{
    if (!m_peripheral || !m_writer)
        throw UserError::noResponse;
    const auto peripheral = m_peripheral;
    const auto writer = m_writer;
    // Writes go without response whenever the writer allows it, with response only otherwise.
    const BleWriteType type = (writer->properties() & BleCharacteristic::writeWithoutResponse)
        ? BleWriteType::withoutResponse
        : BleWriteType::withResponse;
    const size_t length = static_cast<size_t>(
        sliceLength(m_queue.sync([&] { return peripheral->maximumWriteValueLength(type); }), chunk));
    m_queue.sync([this] {
        // Acks and errors from an earlier send are cleared before the slices are counted.
        m_acks = 0;
        m_writeError.reset();
    });
    SlicePacer pacer(scaled(slicePauseMicroseconds(static_cast<int>(length), pacingMs) / 1e6));
    auto lastReport = Clock::now();
    int writesWithResponse = 0;
    // Example: 100 bytes in 20-byte slices are written at offsets 0, 20, 40, 60 and 80, the last
    // ending at 100.
    for (size_t offset = 0; offset < bytes.size(); offset += length) {
        if (isCancelled && isCancelled())
            throw UserError::cancelled;
        const size_t end = std::min(offset + length, bytes.size());
        const Bytes slice(
            bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.begin() + static_cast<std::ptrdiff_t>(end));
        if (type == BleWriteType::withoutResponse)
            writeWithoutResponse(*peripheral, writer, slice);
        else
            writeWithResponse(*peripheral, writer, slice, ++writesWithResponse);
        pacer.pauseAfterSlice();
        // Progress goes out at most once per 0.4 scaled seconds; the final 1.0 is always sent
        // after the loop.
        if (progress && Clock::now() - lastReport > scaled(0.4)) {
            progress(static_cast<double>(end) / static_cast<double>(bytes.size()));
            lastReport = Clock::now();
        }
    }
    if (type == BleWriteType::withoutResponse)
        waitUntilSent(*peripheral);
    if (progress)
        progress(1.0);
}

// A platform may take writes without response faster than the link carries them and hold them in
// a queue of its own: the job is sent when that queue has emptied and the platform says so. However
// long that takes, the wait goes on while more of the job is known to have left; as everywhere in a
// send, that long without any progress is a stall.
void BLEPrinter::waitUntilSent(BlePeripheral& peripheral)
{
    m_queue.sync([&] {
        m_flushed = false;
        peripheral.flushWrites();
    });
    std::optional<BleError> error;
    bool connected = false;
    // Starting at the largest value makes the first reading count as progress and set the first
    // deadline.
    std::size_t unconfirmed = std::numeric_limits<std::size_t>::max();
    auto deadline = Clock::now();
    for (;;) {
        const auto [done, left] = m_queue.sync([&] {
            error = m_writeError;
            connected = m_isConnected;
            return std::pair(m_flushed || error || !connected, peripheral.unconfirmedWriteBytes());
        });
        if (done)
            break;
        // The deadline moves only when fewer bytes are unconfirmed than before; a steady or rising
        // count lets it run out.
        if (left < unconfirmed) {
            unconfirmed = left;
            deadline = Clock::now() + scaled(stallSeconds);
        }
        if (Clock::now() > deadline)
            throw UserError::stalled;
        pause(0.005);
    }
    throwIfLinkLost(error, connected);
}

void BLEPrinter::writeWithoutResponse(
    BlePeripheral& peripheral, const std::shared_ptr<BleCharacteristic>& writer, const Bytes& slice)
{
    // Waiting for room, checking the link and writing share one block on the queue whenever there is
    // room at once, as there nearly always is: a block per slice is what the paced rate can afford.
    bool connected = false;
    std::optional<BleError> error;
    // The write runs inside the condition, so it happens only while the link is up, no error is
    // recorded and the platform has room.
    wait(stallSeconds, UserError::stalled, [&] {
        connected = m_isConnected;
        error = m_writeError;
        const bool ready = !connected || error || peripheral.canSendWriteWithoutResponse();
        if (ready && connected && !error)
            peripheral.writeValue(slice, writer, BleWriteType::withoutResponse);
        return ready;
    });
    throwIfLinkLost(error, connected);
}

void BLEPrinter::writeWithResponse(
    BlePeripheral& peripheral, const std::shared_ptr<BleCharacteristic>& writer, const Bytes& slice, int writes)
{
    m_queue.sync([&] { peripheral.writeValue(slice, writer, BleWriteType::withResponse); });
    std::optional<BleError> error;
    bool connected = false;
    wait(stallSeconds, UserError::stalled, [&] {
        error = m_writeError;
        connected = m_isConnected;
        // Any acks beyond the expected count also satisfy this test.
        return m_acks >= writes || error || !connected;
    });
    throwIfLinkLost(error, connected);
}

void BLEPrinter::disconnect()
{
    if (!m_peripheral)
        return;
    // A 1.5-second scaled pause comes before the connection is cancelled.
    pause(1.5);
    const auto peripheral = m_peripheral;
    m_queue.sync([&] { m_central->cancelPeripheralConnection(peripheral); });
    // Clearing both makes a later send fail with noResponse until the printer is opened again.
    m_peripheral.reset();
    m_writer.reset();
}

std::optional<std::string> BLEPrinter::pairedInSettings() const
{
    for (const auto& name : blePlatform()->pairedDeviceNames())
        if (name && matches(name))
            return name;
    return std::nullopt;
}

void BLEPrinter::centralManagerDidUpdateState(BleCentralState state)
{
    if (state == BleCentralState::unauthorized)
        say("Bluetooth permission denied");
    // The callback is looked up when the main thread runs the report, not when it was queued, so a
    // callback cleared meanwhile is skipped.
    runOnMain([slot = m_onStateChange, state] {
        if (const StateCallback callback = slot->get())
            callback(state);
    });
}

void BLEPrinter::centralManagerDidDiscover(
    const std::shared_ptr<BlePeripheral>& peripheral, const std::optional<std::string>& localName, int rssi)
{
    const std::optional<std::string> name = localName ? localName : peripheral->name();
    // Only devices that showed a non-empty name enter the sighting list; a later sighting replaces
    // the earlier one.
    if (name && !name->empty())
        m_seen[peripheral->identifier()] = Sighting { *name, rssi };
    // The first matching device stays; later matches during the same scan are ignored.
    if (!m_discovered && matches(name)) {
        m_discovered = peripheral;
        m_discoveredName = name;
    }
}

void BLEPrinter::centralManagerDidConnect(const std::shared_ptr<BlePeripheral>&) { m_isConnected = true; }

void BLEPrinter::centralManagerDidFailToConnect(
    const std::shared_ptr<BlePeripheral>&, const std::optional<BleError>& error)
{
    // A failure without a platform error still ends the connect wait, as noResponse.
    m_connectError = error ? ConnectError(*error) : ConnectError(UserError::noResponse);
}

void BLEPrinter::centralManagerDidDisconnectPeripheral(
    const std::shared_ptr<BlePeripheral>&, const std::optional<BleError>&)
{
    m_isConnected = false;
}

void BLEPrinter::peripheralDidDiscoverServices(
    const std::shared_ptr<BlePeripheral>& peripheral, const std::optional<BleError>&)
{
    const auto services = peripheral->services();
    // Setting the count before asking for characteristics keeps a quick reply from lowering it too
    // early.
    m_servicesLeft = static_cast<int>(services.size());
    for (const auto& service : services)
        peripheral->discoverCharacteristics(service);
}

void BLEPrinter::peripheralDidDiscoverCharacteristicsFor(
    const std::shared_ptr<BlePeripheral>&, const std::shared_ptr<BleService>& service, const std::optional<BleError>&)
{
    const auto found = service->characteristics();
    m_characteristics.insert(m_characteristics.end(), found.begin(), found.end());
    --m_servicesLeft;
}

void BLEPrinter::peripheralDidWriteValueFor(const std::shared_ptr<BlePeripheral>&,
    const std::shared_ptr<BleCharacteristic>&, const std::optional<BleError>& error)
{
    if (error)
        m_writeError = error;
    // Errors are counted as acks too, so the write wait ends and the error is thrown.
    ++m_acks;
}

void BLEPrinter::peripheralDidFlushWrites(const std::shared_ptr<BlePeripheral>&, const std::optional<BleError>& error)
{
    if (error)
        m_writeError = error;
    // The flush counts as done even when it failed; waitUntilSent then throws the error.
    m_flushed = true;
}

void BLEPrinter::peripheralDidUpdateValueFor(const std::shared_ptr<BlePeripheral>&,
    const std::shared_ptr<BleCharacteristic>& characteristic, const std::optional<BleError>&)
{
    const auto value = characteristic->value();
    if (!value.empty())
        say("From printer: " + hexBytes(value));
}

} // namespace dotwren
