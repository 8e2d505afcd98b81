#include "platform/desktop/SpeechAnnouncer.h"

#include "platform/desktop/DBusNames.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <csignal>
#include <cstdlib>
#include <pthread.h>

namespace dotwren {

namespace {

// Announcements wait for the answer one after another; a launcher that does not answer at once counts
// as no screen reader rather than holding every later announcement up.
constexpr int statusTimeoutMs = 1000;

} // namespace

SpeechAnnouncer::~SpeechAnnouncer()
{
    if (m_queue)
        m_queue->sync([this] {
            if (m_speech)
                spd_close(m_speech);
            m_speech = nullptr;
        });
}

bool SpeechAnnouncer::screenReaderOn()
{
    namespace names = dbus::accessibility;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(names::service, names::path, dbus::propertiesInterface, "Get");
    get << QString(names::statusInterface) << QString(names::screenReaderEnabled);
    // A screen reader starts the launcher at login; without it there is nothing to start it for.
    get.setAutoStartService(false);
    const QDBusMessage reply = bus.call(get, QDBus::Block, statusTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().first().value<QDBusVariant>().variant().toBool();
}

void SpeechAnnouncer::speak(const std::string& text)
{
    queue().async([this, text] {
        if (!connectToSpeech())
            return;
        if (spd_say(m_speech, SPD_IMPORTANT, text.c_str()) < 0) {
            // The dispatcher went away; the next announcement connects afresh.
            spd_close(m_speech);
            m_speech = nullptr;
        }
    });
}

SerialQueue& SpeechAnnouncer::queue()
{
    std::call_once(m_queueMade, [this] {
        m_queue = std::make_unique<SerialQueue>("dotwren.speech");
        // libspeechd writes to its socket plainly: a dispatcher that goes away would end the whole process
        // with SIGPIPE. Blocked on this thread, the write fails with EPIPE instead.
        m_queue->async([] {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        });
    });
    return *m_queue;
}

bool SpeechAnnouncer::connectToSpeech()
{
    if (m_speech)
        return true;
    char* error = nullptr;
    m_speech = spd_open2("dotwren", "announce", nullptr, SPD_MODE_SINGLE, nullptr, 0, &error);
    free(error);
    return m_speech != nullptr;
}

} // namespace dotwren
