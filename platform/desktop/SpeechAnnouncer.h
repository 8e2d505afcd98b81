#pragma once

#include "core/base/SerialQueue.h"
#include "jobs/notices/Announcer.h"

#include <libspeechd.h>

#include <memory>
#include <mutex>

namespace dotwren {

// Announcements through speech-dispatcher, while the accessibility bus launcher on the session bus
// reports a screen reader. Speech is handed to a queue of its own, so no caller waits for it; a
// missing speech-dispatcher only means silence.
class SpeechAnnouncer : public Announcer {
public:
    SpeechAnnouncer() = default;
    ~SpeechAnnouncer() override;

    bool screenReaderOn() override;
    void speak(const std::string& text) override;

private:
    // Made on first use, since its thread needs the application object.
    SerialQueue& queue();
    bool connectToSpeech();

    std::once_flag m_queueMade;
    std::unique_ptr<SerialQueue> m_queue;
    // Used on the queue only.
    SPDConnection* m_speech = nullptr;
};

} // namespace dotwren
