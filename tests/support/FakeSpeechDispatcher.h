#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace dotwren::test {

// A speech-dispatcher of the test's own: it speaks SSIP on a Unix socket, which SPEECHD_ADDRESS points
// at while it lives, and records what each client asked to be spoken.
class FakeSpeechDispatcher {
public:
    struct Speech {
        std::string clientName;
        std::string priority;
        std::string text;
    };

    FakeSpeechDispatcher();
    ~FakeSpeechDispatcher();
    FakeSpeechDispatcher(const FakeSpeechDispatcher&) = delete;
    FakeSpeechDispatcher& operator=(const FakeSpeechDispatcher&) = delete;

    // While set, every client is disconnected as soon as it connects.
    void setHangingUp(bool hangUp);
    std::vector<Speech> spoken() const;
    int connections() const;
    // Waits up to ten seconds for that many messages in all.
    bool waitForSpeech(size_t count) const;

private:
    void serve();
    void serveClient(int client);
    void record(Speech speech);

    std::string m_path;
    int m_listener = -1;
    int m_stop[2] = { -1, -1 };
    std::thread m_thread;
    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::vector<Speech> m_spoken;
    int m_connections = 0;
    bool m_hangingUp = false;
};

} // namespace dotwren::test
