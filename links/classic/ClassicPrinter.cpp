/*
 * Drives a paired Phomemo printer over an RFCOMM serial-port channel, with every step run on the
 * shared worker thread. Calls from the stack come in through Events into the printer's state: the
 * service-query status, parsed replies and acknowledgements, a capped transcript and the closed
 * flag. The waiting loops turn the worker's event loop until that state changes. connect must come
 * before send, since the handshake sets the framed and segmented modes that send and disconnect
 * read, and disconnect closes the link.
 */
#include "links/classic/ClassicPrinter.h"

#include "core/base/Log.h"
#include "core/phomemo/PhomemoFraming.h"
#include "core/phomemo/PhomemoTranscript.h"
#include "links/base/ProcessStop.h"
#include "links/base/TimeScale.h"

#include <QString>

#include <algorithm>

namespace dotwren {

namespace {

// Every duration here is in seconds and passes through scaled() before use.
constexpr double serviceQuerySeconds = 15;
constexpr double helloSeconds = 1.2;
constexpr double retrySeconds = 1.5;
constexpr double statusSeconds = 1.5;
constexpr double acknowledgementSeconds = 5;
constexpr int packetAttempts = 4;
constexpr double waitStep = 0.02;
constexpr double writeStep = 0.002;
constexpr double unframedDrainSeconds = 1;
// The upper bound on one channel write, even when the channel's MTU is larger.
constexpr std::uint16_t largestWrite = 1024;
// The most bytes of printer output kept for the logged transcript.
constexpr std::size_t heardLimit = 4096;

// Upper-cases through QString, so letters beyond ASCII are case-folded as well.
std::string upperCased(const std::string& text) { return QString::fromStdString(text).toUpper().toStdString(); }

// Until the link is open there is no label to stop: a process asked to stop ends its connection.
bool stopRequested() { return ProcessStop::raised(); }

std::string valueOr(const std::map<std::string, std::string>& status, const std::string& key)
{
    const auto found = status.find(key);
    // An absent key is logged as "no answer" rather than left out.
    return found == status.end() ? "no answer" : found->second;
}

} // namespace

// Forwards the stack's callbacks while the printer lives; the printer drops it on the worker when it
// goes, so a late callback finds nobody instead of a destroyed object.
class ClassicPrinter::Events : public ClassicEvents {
public:
    explicit Events(ClassicPrinter& printer)
        : m_printer(printer)
    {
    }

    void sdpQueryComplete(const ClassicDevice* device, int status) override
    {
        m_printer.sdpQueryComplete(device, status);
    }
    void rfcommChannelData(RfcommChannel* channel, const std::uint8_t* data, std::size_t length) override
    {
        m_printer.rfcommChannelData(channel, data, length);
    }
    void rfcommChannelClosed(RfcommChannel* channel) override { m_printer.rfcommChannelClosed(channel); }

private:
    // A plain reference, valid only while the printer holds this object in m_events.
    ClassicPrinter& m_printer;
};

ClassicPrinter::ClassicPrinter(PrinterProfile profile, const std::vector<std::string>& names)
    : m_profile(profile)
    , m_worker(BluetoothRunLoop::shared())
    , m_host(ClassicHost::shared())
    , m_events(std::make_shared<Events>(*this))
{
    // The names are upper-cased once here, so passesNameTest can compare case-insensitively.
    for (const std::string& name : names)
        m_names.push_back(upperCased(name));
}

ClassicPrinter::~ClassicPrinter()
{
    // The stack's objects belong to the worker; they are let go there, without closing anything.
    m_worker.sync([this] {
        // Once m_events is released, the weak pointers handed to the stack no longer lead to this
        // printer.
        m_events.reset();
        m_channel.reset();
        m_device.reset();
    });
}

std::vector<NearbyDevice> ClassicPrinter::pairedPrinters()
{
    return m_worker.sync([this] {
        ensurePoweredOn();
        std::vector<NearbyDevice> printers;
        for (const Candidate& candidate : candidates())
            printers.push_back({ candidate.id, candidate.device->name().value_or("Phomemo"), 0, true, true });
        std::stable_sort(printers.begin(), printers.end(),
            [](const NearbyDevice& a, const NearbyDevice& b) { return a.name < b.name; });
        return printers;
    });
}

std::vector<ClassicPrinter::Candidate> ClassicPrinter::candidates()
{
    std::vector<Candidate> found;
    // Every caller runs ensurePoweredOn first, and it throws when no host is installed, so m_host
    // is set here.
    for (const std::shared_ptr<ClassicDevice>& device : m_host->pairedDevices()) {
        if (!passesNameTest(device->name()))
            continue;
        // A paired device whose address yields no ID is left out, even if its name matches.
        if (const std::optional<Uuid> id = PrinterProfile::classicID(device->addressString()))
            found.push_back({ device, *id });
    }
    return found;
}

bool ClassicPrinter::passesNameTest(const std::optional<std::string>& name) const
{
    if (!name)
        return false;
    // Without configured names, the profile's own matching decides.
    if (m_names.empty())
        return m_profile.matches(name);
    const std::string upper = upperCased(*name);
    // Each configured name is a prefix, so an entry "M02" accepts a device named "m02 pro".
    return std::any_of(
        m_names.begin(), m_names.end(), [&upper](const std::string& entry) { return upper.starts_with(entry); });
}

void ClassicPrinter::ensurePoweredOn()
{
    // Without an installed host there is no Bluetooth stack to speak of: the same as no controller.
    if (m_host && m_host->isDenied())
        throw UserError::bluetoothDenied;
    // The checks run in order: denied, then no controller, then powered off. A missing controller
    // is reported as not running only when the host says its service is absent.
    const ClassicHost::Power power = m_host ? m_host->controllerPower() : ClassicHost::Power::noController;
    if (power == ClassicHost::Power::noController)
        throw m_host && !m_host->serviceRunning() ? UserError::bluetoothNotRunning : UserError::bluetoothNotReady;
    if (power != ClassicHost::Power::on)
        throw UserError::bluetoothOff;
}

ClassicPrinter::Reached ClassicPrinter::connect(std::optional<Uuid> savedID)
{
    return m_worker.sync([this, savedID] {
        ensurePoweredOn();
        const Candidate chosen = choose(savedID);
        m_device = chosen.device;
        // Both are reset before opening, so a close or a query answer left over from an earlier
        // link does not count for this one.
        m_closed = false;
        m_sdpStatus.reset();
        try {
            return open(chosen);
        } catch (...) {
            // Any failure part-way tears down whatever was opened before the error is passed on.
            closeOnWorker();
            throw;
        }
    });
}

ClassicPrinter::Candidate ClassicPrinter::choose(const std::optional<Uuid>& savedID)
{
    const std::vector<Candidate> found = candidates();
    // With no saved ID, exactly one candidate is taken, several ask the user to choose, and none
    // asks for pairing.
    if (!savedID) {
        if (found.size() > 1)
            throw UserError::choosePhomemo;
        if (found.size() == 1)
            return found.front();
    } else {
        const auto match = std::find_if(
            found.begin(), found.end(), [&savedID](const Candidate& candidate) { return candidate.id == *savedID; });
        // A saved ID that is not among the candidates asks for pairing, even when other printers
        // are paired.
        if (match != found.end())
            return *match;
    }
    throw UserError::phomemoNeedsPairing;
}

ClassicPrinter::Reached ClassicPrinter::open(const Candidate& chosen)
{
    if (const int status = m_device->startServiceQuery(m_events); status != 0)
        throw UserError::noResponse.withDetails("SDP " + std::to_string(status));
    // Throws noResponse after the time-out, or cancelled if the process is asked to stop.
    pump(serviceQuerySeconds, stopRequested, [this] { return m_sdpStatus.has_value(); });
    // pump returns only once m_sdpStatus holds a value, so the dereference follows a completed
    // query.
    if (*m_sdpStatus != 0)
        throw UserError::noResponse;
    const std::optional<std::uint8_t> channelID = m_device->serialPortChannel();
    if (!channelID)
        throw UserError::phomemoNoSerialPort;
    ClassicDevice::Opened opened = m_device->openChannel(*channelID, m_events);
    if (opened.status != 0 || !opened.channel)
        throw UserError::noResponse.withDetails("RFCOMM " + std::to_string(opened.status));
    m_channel = std::move(opened.channel);
    say("Phomemo experimental RFCOMM connected, MTU " + std::to_string(m_channel->mtu()));
    handshake();
    return { chosen.id, m_device->name().value_or("Phomemo") };
}

// Learns whether the link is framed, which raster mode the printer needs and whether its cover is
// open. Unanswered probes are waited out, never failed: only a closed channel, a failed write, the
// query packet's failure and an open cover end it.
void ClassicPrinter::handshake()
{
    // All per-link state is cleared, so replies from a previous connection do not affect this
    // handshake.
    m_replies = PhomemoReplies();
    m_acks.clear();
    m_heard.clear();
    m_segmented = false;
    const auto answered = [this] { return m_replies.framed || m_replies.status.contains("GETSN"); };
    write(phomemoHello(), stopRequested, {});
    // The hello gets one retry, and the result of the second wait is ignored.
    if (!waitUntil(helloSeconds, stopRequested, answered)) {
        write(phomemoRetry(), stopRequested, {});
        waitUntil(retrySeconds, stopRequested, answered);
    }
    // On a framed link this is an acknowledged packet, so it can throw phomemoUnconfirmed or
    // phomemoRejected.
    packet(phomemoQuery(), stopRequested);
    // Whether both answers arrived is not checked; missing ones are logged as "no answer".
    waitUntil(statusSeconds, stopRequested,
        [this] { return m_replies.status.contains("GETBMAPMODE") && m_replies.status.contains("GETCAP"); });
    if (m_replies.coverOpen())
        throw UserError::phomemoCoverOpen;
    m_segmented = m_replies.segmented(m_profile);
    logHandshake();
}

void ClassicPrinter::logHandshake()
{
    const auto& status = m_replies.status;
    std::string link = std::string("Phomemo ") + (m_replies.framed ? "framed" : "unframed") + " link, BITMAP mode "
        + (m_segmented ? "4" : "3");
    if (const auto version = status.find("GETVERSION"); version != status.end())
        link += ", firmware " + version->second;
    say(link);
    say("Phomemo serial " + valueOr(status, "GETSN") + ", raster mode answer " + valueOr(status, "GETBMAPMODE")
        + ", cover " + valueOr(status, "GETCAP"));
    say("Phomemo said: " + phomemoTranscript(m_heard));
}

void ClassicPrinter::write(std::span<const std::uint8_t> bytes, const CancelTest& isCancelled, const Progress& progress)
{
    requireOpenChannel();
    // A zero size would never advance the offset, so it is refused instead.
    const std::size_t size = std::min(m_channel->mtu(), largestWrite);
    if (size == 0)
        throw UserError::noResponse;
    for (std::size_t offset = 0; offset < bytes.size(); offset += size) {
        if (isCancelled && isCancelled())
            throw UserError::cancelled;
        // A channel let go while a wait ran handed work to the worker counts as closed too.
        if (m_closed || !m_channel)
            throw UserError::interrupted;
        const std::size_t end = std::min(offset + size, bytes.size());
        if (const int status = m_channel->write(bytes.subspan(offset, end - offset)); status != 0)
            throw UserError::interrupted.withDetails("RFCOMM write " + std::to_string(status));
        // With an MTU of 1024 and 2500 bytes, the slices are 1024, 1024 and 452, and progress
        // reports 0.41, 0.82 and 1.0. Empty input writes nothing and reports nothing.
        if (progress)
            progress(static_cast<double>(end) / static_cast<double>(bytes.size()));
        // Turning the event loop after each slice lets close and data callbacks arrive between
        // writes.
        BluetoothRunLoop::runFor(scaled(writeStep));
    }
}

// A channel the printer ended is no longer open either, but that is a dropped link, not silence.
void ClassicPrinter::requireOpenChannel() const
{
    // The closed check comes first, so a channel the printer ended reads as interrupted rather
    // than silent.
    if (m_channel && m_closed)
        throw UserError::interrupted;
    if (!m_channel || !m_channel->isOpen())
        throw UserError::noResponse;
}

void ClassicPrinter::packet(std::span<const std::uint8_t> payload, const CancelTest& isCancelled)
{
    // An unframed link has no acknowledgements, so the payload is written as it is.
    if (!m_replies.framed) {
        write(payload, isCancelled, {});
        return;
    }
    const std::vector<std::uint8_t> frame = phomemoFrame(payload);
    for (int attempt = 0; attempt < packetAttempts; ++attempt) {
        // The acknowledgements are cleared per attempt, so only replies to this frame are judged.
        m_acks.clear();
        write(frame, isCancelled, {});
        // A missing acknowledgement is not retried and throws phomemoUnconfirmed. Only a reply
        // other than accepted leads to a retry, and four such replies end in phomemoRejected.
        waitFor(
            acknowledgementSeconds, isCancelled, [this] { return !m_acks.empty(); }, UserError::phomemoUnconfirmed);
        if (m_acks.front() == PhomemoReplies::Reply::accepted)
            return;
    }
    throw UserError::phomemoRejected;
}

void ClassicPrinter::pump(double seconds, const CancelTest& isCancelled, const std::function<bool()>& until)
{
    // A time-out here is reported as noResponse, which waitUntil relies on.
    waitFor(seconds, isCancelled, until, UserError::noResponse);
}

bool ClassicPrinter::waitUntil(double seconds, const CancelTest& isCancelled, const std::function<bool()>& until)
{
    try {
        pump(seconds, isCancelled, until);
        return true;
    } catch (const UserError& error) {
        // Only a time-out becomes false. Cancellation and an interrupted link still propagate.
        if (error.title != UserError::noResponse.title)
            throw;
        return false;
    }
}

// Keeps the worker's event loop turning in short steps, so that callbacks arrive, until the condition
// holds or the time is up.
void ClassicPrinter::waitFor(
    double seconds, const CancelTest& isCancelled, const std::function<bool()>& until, const UserError& onTimeout)
{
    const auto deadline = std::chrono::steady_clock::now() + scaled(seconds);
    // The condition is tested before each check, so one that already holds returns even after a
    // close or past the deadline.
    while (!until()) {
        if (isCancelled && isCancelled())
            throw UserError::cancelled;
        if (m_closed)
            throw UserError::interrupted;
        if (std::chrono::steady_clock::now() >= deadline)
            throw onTimeout;
        BluetoothRunLoop::runFor(scaled(waitStep));
    }
}

void ClassicPrinter::send(std::span<const std::uint8_t> job, const Progress& progress, const CancelTest& isCancelled)
{
    // Capturing by reference is sound because sync waits for the work to finish.
    m_worker.sync([&] {
        requireOpenChannel();
        if (!m_replies.framed) {
            write(job, isCancelled, progress);
            return;
        }
        // On a framed link the job is cut into phomemoFrameSize pieces, each sent as an
        // acknowledged packet, and progress is reported after each packet is confirmed.
        for (std::size_t offset = 0; offset < job.size(); offset += phomemoFrameSize) {
            const std::size_t end = std::min(offset + phomemoFrameSize, job.size());
            packet(job.subspan(offset, end - offset), isCancelled);
            if (progress)
                progress(static_cast<double>(end) / static_cast<double>(job.size()));
        }
    });
}

void ClassicPrinter::disconnect() noexcept
{
    m_worker.sync([this] {
        if (m_channel) {
            // An unframed printer gives no receipt: give it a moment to say what it has to say.
            if (!m_replies.framed)
                BluetoothRunLoop::runFor(scaled(unframedDrainSeconds));
            // The transcript holds at most heardLimit bytes of everything heard since the
            // handshake.
            say("Phomemo said while printing: " + phomemoTranscript(m_heard));
        }
        closeOnWorker();
    });
}

void ClassicPrinter::closeOnWorker() noexcept
{
    if (m_channel) {
        // The delegate is detached before closing, so the channel no longer holds this printer's
        // events.
        m_channel->setDelegate({});
        m_channel->close();
        m_channel.reset();
    }
    // Both members are checked for null first, so a second call, or a call after a failed connect,
    // does nothing.
    if (m_device) {
        m_device->closeConnection();
        m_device.reset();
    }
}

void ClassicPrinter::sdpQueryComplete(const ClassicDevice* device, int status)
{
    // Answers are matched by address string, and both sides absent also count as a match. An
    // answer for any other device is ignored and does not end the wait in open.
    const bool current
        = device && m_device ? device->addressString() == m_device->addressString() : !device && !m_device;
    if (current)
        m_sdpStatus = status;
}

void ClassicPrinter::rfcommChannelData(RfcommChannel*, const std::uint8_t* data, std::size_t length)
{
    if (!data || length == 0)
        return;
    const std::span<const std::uint8_t> bytes(data, length);
    const std::vector<PhomemoReplies::Reply> replies = m_replies.receive(bytes);
    m_acks.insert(m_acks.end(), replies.begin(), replies.end());
    // With 4000 bytes already heard and 200 arriving, only 96 are kept. All 200 still go to the
    // reply parser.
    const std::size_t room = heardLimit - std::min(heardLimit, m_heard.size());
    m_heard.insert(m_heard.end(), bytes.begin(), bytes.begin() + std::min(room, length));
}

// Only the flag is set here; write, waitFor and requireOpenChannel act on it.
void ClassicPrinter::rfcommChannelClosed(RfcommChannel*) { m_closed = true; }

} // namespace dotwren
