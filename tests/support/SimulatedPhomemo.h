#pragma once

#include "tests/support/PhomemoFrameReader.h"
#include "tests/support/PhomemoJobReader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace dotwren::test {

// A Phomemo printer at the byte level, free of any Bluetooth: it takes what the host writes and says
// what it sends back. It answers the serial-number, raster-mode, version and cover probes,
// acknowledges frames (or works on the raw stream), and prints each label's raster as the job
// reader rebuilds it. A behaviour makes it reject, stay silent, report an open cover or hang up.
class SimulatedPhomemo {
public:
    struct Behaviour {
        // Acknowledges each frame with 7E 01 7E; otherwise ignores frames and reads the raw stream.
        bool framed = true;
        // Sends nothing at all.
        bool silent = false;
        std::string serial = "P241A0001";
        std::string rasterMode = "3";
        std::string firmware = "V2.1";
        bool coverOpen = false;
        // Job packets to reject with 7E 00 7E (a resent packet counts again) before accepting.
        int rejections = 0;
        // Acknowledges job packets; false leaves them unconfirmed.
        bool confirmsJob = true;
        // Closes the channel once this many bytes have arrived, probes included.
        std::optional<std::size_t> hangUpAfter;
        // Text sent a while after each label has printed.
        std::string afterPrint;
    };

    // What the printer sends back for one write.
    struct Answer {
        std::vector<std::uint8_t> now;
        std::vector<std::uint8_t> later;
        bool hangUp = false;
    };

    SimulatedPhomemo();
    explicit SimulatedPhomemo(Behaviour behaviour);

    Answer receive(std::span<const std::uint8_t> bytes);

    const std::vector<PrintedLabel>& labels() const { return m_job.labels(); }
    const std::vector<std::string>& problems() const { return m_job.problems(); }
    // Every frame that arrived, rejected ones included.
    int frames() const { return m_frames; }
    int badFrames() const { return m_badFrames; }
    // The probe commands it recognised, in order.
    const std::vector<std::string>& probes() const { return m_probes; }

    Behaviour behaviour;

private:
    void takeFrame(const PhomemoFrameReader::Frame& frame, Answer& answer);
    void takeStream(std::span<const std::uint8_t> bytes, Answer& answer);
    void answerProbe(const std::string& line, Answer& answer);

    PhomemoFrameReader m_frameReader;
    PhomemoJobReader m_job;
    // The cover probe has been answered: what follows is job data.
    bool m_probed = false;
    std::size_t m_received = 0;
    int m_rejected = 0;
    int m_frames = 0;
    int m_badFrames = 0;
    bool m_hungUp = false;
    std::vector<std::string> m_probes;
};

} // namespace dotwren::test
