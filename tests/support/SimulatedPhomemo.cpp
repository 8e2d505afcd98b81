/*
 * Turns each host write into the printer's answer. receive counts bytes toward the hang-up limit,
 * then either feeds the raw stream to the job reader or splits it into frames, each acknowledged
 * before its payload reaches the same job reader. Lines the job reader returns are checked as
 * probes and answered at once. Each label finished during a write adds the after-print text to the
 * delayed part of the answer. Until the cover probe is answered, valid frames are accepted; after
 * it they count as job packets, subject to rejections and confirmation.
 */
#include "tests/support/SimulatedPhomemo.h"

namespace dotwren::test {

namespace {

void append(std::vector<std::uint8_t>& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

void appendAcknowledgement(std::vector<std::uint8_t>& bytes, bool accepted)
{
    bytes.insert(bytes.end(), { 0x7E, static_cast<std::uint8_t>(accepted ? 0x01 : 0x00), 0x7E });
}

} // namespace

SimulatedPhomemo::SimulatedPhomemo() = default;

SimulatedPhomemo::SimulatedPhomemo(Behaviour behaviour)
    : behaviour(std::move(behaviour))
{
}

// Once hung up, the printer answers nothing to any later write. The limit counts every byte, so a
// limit of 100 trips on the write that takes the total from 90 to 110, and none of that write is
// read.
SimulatedPhomemo::Answer SimulatedPhomemo::receive(std::span<const std::uint8_t> bytes)
{
    Answer answer;
    if (m_hungUp)
        return answer;
    m_received += bytes.size();
    if (behaviour.hangUpAfter && m_received >= *behaviour.hangUpAfter) {
        m_hungUp = true;
        answer.hangUp = true;
        return answer;
    }
    if (!behaviour.framed) {
        takeStream(bytes, answer);
    } else {
        for (std::uint8_t byte : bytes)
            if (auto step = m_frameReader.take(byte); step.frame)
                takeFrame(*step.frame, answer);
    }
    // Silence empties both replies, but the bytes were still read, so labels and probes recorded
    // during this write still count.
    if (behaviour.silent)
        answer = { {}, {}, answer.hangUp };
    return answer;
}

void SimulatedPhomemo::takeFrame(const PhomemoFrameReader::Frame& frame, Answer& answer)
{
    ++m_frames;
    // A frame the reader could not validate is refused in either phase, and its payload is
    // dropped.
    if (!frame.valid) {
        ++m_badFrames;
        appendAcknowledgement(answer.now, false);
        return;
    }
    // After probing, the first `rejections` valid frames are refused. A resent packet is a new
    // frame, so with rejections 2 the third job frame is the first one accepted.
    if (m_probed && m_rejected < behaviour.rejections) {
        ++m_rejected;
        appendAcknowledgement(answer.now, false);
        return;
    }
    // Probe frames are always confirmed, but job frames only when confirmsJob is set. The payload
    // is read either way.
    if (!m_probed || behaviour.confirmsJob)
        appendAcknowledgement(answer.now, true);
    takeStream(frame.payload, answer);
}

void SimulatedPhomemo::takeStream(std::span<const std::uint8_t> bytes, Answer& answer)
{
    // Counting labels before and after the slice gives one after-print message per label it
    // completed, even when one slice ends two labels.
    const std::size_t printedBefore = m_job.labels().size();
    for (const std::string& line : m_job.take(bytes))
        answerProbe(line, answer);
    for (std::size_t i = printedBefore; i < m_job.labels().size(); ++i)
        append(answer.later, behaviour.afterPrint);
}

void SimulatedPhomemo::answerProbe(const std::string& line, Answer& answer)
{
    std::string value;
    if (line == "SSSGETSN")
        value = behaviour.serial;
    else if (line == "SSSGETBMAPMODE")
        value = behaviour.rasterMode;
    else if (line == "SSSGETVERSION")
        value = behaviour.firmware;
    else if (line == "SSSGETCAP")
        value = behaviour.coverOpen ? "OPEN" : "CLOSE";
    else
        return;
    m_probes.push_back(line);
    append(answer.now, line + ":" + value + "\r\n");
    // Answering the cover probe ends probing, so every frame after it is treated as job data.
    if (line == "SSSGETCAP")
        m_probed = true;
}

} // namespace dotwren::test
