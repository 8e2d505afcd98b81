#pragma once

#include "core/base/Uuid.h"
#include "core/settings/PrinterProfile.h"
#include "links/base/NearbyDevice.h"
#include "links/ble/BLEPrinter.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dotwren {

class ClassicPrinter;

// The one way the rest of the program reaches a printer: it picks the transport for the printer model
// (Bluetooth LE for the MUNBYN, Bluetooth Classic for the Phomemo printers) and the names it looks for,
// and otherwise forwards every call as it is, errors included. The transports run on whatever Bluetooth
// platform the program installed at start (BlueZ, or a simulation in tests), so nothing here knows which.
// Every operation blocks its caller; callers never overlap (the job queue sees to that).
class PrinterConnection {
public:
    // The callback and result types are the Bluetooth LE transport's; the Classic one uses the same shapes.
    using Bytes = BLEPrinter::Bytes;
    using StateCallback = BLEPrinter::StateCallback;
    using DevicesCallback = BLEPrinter::DevicesCallback;
    using DevicesTest = BLEPrinter::DevicesTest;
    using ProgressCallback = BLEPrinter::ProgressCallback;
    using CancelTest = BLEPrinter::CancelTest;
    using Reached = BLEPrinter::Reached;

    PrinterConnection(PrinterProfile profile, std::vector<std::string> names);
    ~PrinterConnection();
    PrinterConnection(const PrinterConnection&) = delete;
    PrinterConnection& operator=(const PrinterConnection&) = delete;

    PrinterProfile profile() const { return m_profile; }
    // The device-name filter as it was given; may be empty.
    const std::vector<std::string>& names() const { return m_names; }

    Reached connect(const std::optional<Uuid>& savedID);
    // chunk and pacingMs (the pause per 180 bytes) shape Bluetooth LE writes only.
    void send(const Bytes& bytes, int chunk, double pacingMs, const ProgressCallback& progress = {},
        const CancelTest& isCancelled = {});
    // Whether the printer wants segmented Phomemo raster jobs; read after connect.
    bool segmented() const;
    void disconnect() noexcept;

    std::vector<NearbyDevice> scan(double seconds, const DevicesCallback& onUpdate = {},
        const DevicesTest& stopWhen = {}, const CancelTest& isCancelled = {});
    std::vector<NearbyDevice> scanAll(double seconds);
    // A matching device paired in the system's settings although it must not be (Bluetooth LE only).
    std::optional<std::string> pairedInSettings() const;

    // Called on the main thread with each state of the Bluetooth LE central; never for Bluetooth Classic.
    StateCallback onStateChange() const;
    void setOnStateChange(StateCallback callback);

private:
    const PrinterProfile m_profile;
    const std::vector<std::string> m_names;
    // Exactly one of the two is present for the connection's whole life.
    const std::unique_ptr<BLEPrinter> m_ble;
    const std::unique_ptr<ClassicPrinter> m_classic;
    // Set on the job queue while the main thread may read it.
    mutable std::mutex m_stateLock;
    StateCallback m_onStateChange;
};

} // namespace dotwren
