#pragma once

#include "core/base/UserError.h"
#include "core/base/Uuid.h"
#include "core/phomemo/PhomemoReplies.h"
#include "core/settings/PrinterProfile.h"
#include "links/base/NearbyDevice.h"
#include "links/classic/BluetoothRunLoop.h"
#include "links/classic/ClassicHost.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dotwren {

// The Bluetooth Classic transport to the Phomemo printers: picks the paired printer by name, opens its
// serial-port channel, learns from a short handshake how the printer wants its data, and sends jobs
// as one byte stream or as acknowledged 256-byte frames. Every public operation runs on the worker
// thread "dotwren.classic" and blocks its caller; callers never overlap (the job queue sees to that).
class ClassicPrinter {
public:
    struct Reached {
        Uuid id;
        std::string name;
    };
    using Progress = std::function<void(double)>;
    using CancelTest = std::function<bool()>;

    // Uses the Bluetooth host installed at the time; starts the worker thread on first use.
    ClassicPrinter(PrinterProfile profile, const std::vector<std::string>& names);
    ~ClassicPrinter();
    ClassicPrinter(const ClassicPrinter&) = delete;
    ClassicPrinter& operator=(const ClassicPrinter&) = delete;

    // The matching paired printers, sorted by name.
    std::vector<NearbyDevice> pairedPrinters();
    Reached connect(std::optional<Uuid> savedID);
    // Sends one job; the callbacks are called on the worker.
    void send(std::span<const std::uint8_t> job, const Progress& progress = {}, const CancelTest& isCancelled = {});
    // Whether the printer needs segmented raster jobs; read after connect.
    bool segmented() const { return m_segmented; }
    void disconnect() noexcept;

private:
    class Events;
    struct Candidate {
        std::shared_ptr<ClassicDevice> device;
        Uuid id;
    };

    std::vector<Candidate> candidates();
    bool passesNameTest(const std::optional<std::string>& name) const;
    void ensurePoweredOn();
    Candidate choose(const std::optional<Uuid>& savedID);
    Reached open(const Candidate& chosen);
    void handshake();
    void logHandshake();
    void requireOpenChannel() const;
    void write(std::span<const std::uint8_t> bytes, const CancelTest& isCancelled, const Progress& progress);
    void packet(std::span<const std::uint8_t> payload, const CancelTest& isCancelled);
    void pump(double seconds, const CancelTest& isCancelled, const std::function<bool()>& until);
    bool waitUntil(double seconds, const CancelTest& isCancelled, const std::function<bool()>& until);
    void waitFor(
        double seconds, const CancelTest& isCancelled, const std::function<bool()>& until, const UserError& onTimeout);
    void closeOnWorker() noexcept;

    void sdpQueryComplete(const ClassicDevice* device, int status);
    void rfcommChannelData(RfcommChannel* channel, const std::uint8_t* data, std::size_t length);
    void rfcommChannelClosed(RfcommChannel* channel);

    std::vector<std::string> m_names;
    PrinterProfile m_profile;
    std::shared_ptr<RfcommChannel> m_channel;
    std::shared_ptr<ClassicDevice> m_device;
    std::optional<std::int32_t> m_sdpStatus;
    PhomemoReplies m_replies;
    std::vector<PhomemoReplies::Reply> m_acks;
    std::vector<std::uint8_t> m_heard;
    bool m_segmented = false;
    bool m_closed = false;
    BluetoothRunLoop& m_worker;
    std::shared_ptr<ClassicHost> m_host;
    // What the host holds on to instead of this object, so that no callback outlives it.
    std::shared_ptr<Events> m_events;
};

} // namespace dotwren
