#include "links/connection/PrinterConnection.h"

#include "links/classic/ClassicPrinter.h"

namespace dotwren {

namespace {

// The names the Bluetooth LE transport looks for: the filter, or the model's own prefixes without one.
std::vector<std::string> bleNames(PrinterProfile profile, const std::vector<std::string>& names)
{
    return names.empty() ? profile.namePrefixes() : names;
}

// The Bluetooth LE transport waits this long for a printer to show up when it connects.
constexpr double connectScanSeconds = 20;

} // namespace

PrinterConnection::PrinterConnection(PrinterProfile profile, std::vector<std::string> names)
    : m_profile(profile)
    , m_names(std::move(names))
    , m_ble(profile.usesClassic() ? nullptr : std::make_unique<BLEPrinter>(bleNames(profile, m_names)))
    // An empty filter stays empty: the Classic transport then goes by the model's own naming rule.
    , m_classic(profile.usesClassic() ? std::make_unique<ClassicPrinter>(profile, m_names) : nullptr)
{
}

PrinterConnection::~PrinterConnection() = default;

PrinterConnection::Reached PrinterConnection::connect(const std::optional<Uuid>& savedID)
{
    if (m_ble)
        return m_ble->connect(savedID, connectScanSeconds);
    const ClassicPrinter::Reached reached = m_classic->connect(savedID);
    return { reached.id, reached.name };
}

void PrinterConnection::send(
    const Bytes& bytes, int chunk, double pacingMs, const ProgressCallback& progress, const CancelTest& isCancelled)
{
    if (m_ble)
        m_ble->send(bytes, chunk, pacingMs, progress, isCancelled);
    else
        m_classic->send(bytes, progress, isCancelled);
}

bool PrinterConnection::segmented() const { return m_classic && m_classic->segmented(); }

void PrinterConnection::disconnect() noexcept
{
    if (m_ble)
        m_ble->disconnect();
    else
        m_classic->disconnect();
}

std::vector<NearbyDevice> PrinterConnection::scan(
    double seconds, const DevicesCallback& onUpdate, const DevicesTest& stopWhen, const CancelTest& isCancelled)
{
    if (m_ble)
        return m_ble->scan(seconds, onUpdate, stopWhen, isCancelled);
    // Paired printers are known at once: no waiting, and nothing to stop early.
    if (isCancelled && isCancelled())
        return {};
    std::vector<NearbyDevice> printers = m_classic->pairedPrinters();
    if (onUpdate)
        onUpdate(printers);
    return printers;
}

std::vector<NearbyDevice> PrinterConnection::scanAll(double seconds)
{
    return m_ble ? m_ble->scan(seconds) : m_classic->pairedPrinters();
}

std::optional<std::string> PrinterConnection::pairedInSettings() const
{
    return m_ble ? m_ble->pairedInSettings() : std::nullopt;
}

PrinterConnection::StateCallback PrinterConnection::onStateChange() const
{
    std::lock_guard guard(m_stateLock);
    return m_onStateChange;
}

void PrinterConnection::setOnStateChange(StateCallback callback)
{
    if (m_ble)
        m_ble->setOnStateChange(callback);
    std::lock_guard guard(m_stateLock);
    m_onStateChange = std::move(callback);
}

} // namespace dotwren
