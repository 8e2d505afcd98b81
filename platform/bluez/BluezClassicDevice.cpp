#include "platform/bluez/BluezClassicDevice.h"

#include "core/base/Log.h"
#include "links/base/ProcessStop.h"
#include "links/base/TimeScale.h"
#include "links/classic/ClassicEvents.h"
#include "platform/bluez/BluezCall.h"
#include "platform/bluez/BluezDisconnections.h"
#include "platform/bluez/BluezNames.h"
#include "platform/bluez/BluezRfcommChannel.h"
#include "platform/bluez/BluezSerialProfile.h"

#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace dotwren {

namespace {

// BlueZ gives up on a device out of reach well within this.
constexpr double connectSeconds = 25;
// How often a wait for BlueZ looks whether the process was asked to stop, in milliseconds.
constexpr int stopCheckMs = 10;

} // namespace

BluezClassicDevice::BluezClassicDevice(QString path, std::optional<std::string> name, std::string address)
    : m_path(std::move(path))
    , m_name(std::move(name))
    , m_address(std::move(address))
{
}

int BluezClassicDevice::startServiceQuery(std::weak_ptr<ClassicEvents> target)
{
    callBluez(bluezMessage(m_path, bluez::properties, "Get", { bluez::device, "UUIDs" }),
        [weak = weak_from_this(), target](const QDBusMessage& reply) {
            if (const auto self = weak.lock())
                self->queryAnswered(reply, target);
        });
    return 0;
}

void BluezClassicDevice::queryAnswered(const QDBusMessage& reply, const std::weak_ptr<ClassicEvents>& target)
{
    int status = 0;
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
        m_uuids = reply.arguments().constFirst().value<QDBusVariant>().variant().toStringList();
    } else {
        logFailure("service query")(reply);
        status = queryFailed;
    }
    if (const auto events = target.lock())
        events->sdpQueryComplete(this, status);
}

std::optional<std::uint8_t> BluezClassicDevice::serialPortChannel()
{
    if (!m_uuids.contains(QLatin1String(bluez::serialPortUuid), Qt::CaseInsensitive))
        return std::nullopt;
    return anyChannel;
}

// BlueZ answers ConnectProfile once our profile has taken the socket, so the socket is there when
// the reply is. A serial port opened on a link we asked to close would close with it.
ClassicDevice::Opened BluezClassicDevice::openChannel(std::uint8_t, std::weak_ptr<ClassicEvents> delegate)
{
    BluezSerialProfile& profile = BluezSerialProfile::shared();
    if (!profile.ensureRegistered())
        return { profileUnavailable, nullptr };
    BluezDisconnections::shared().waitUntilDown(m_path, BluezWait::turningLoop);
    if (const std::optional<int> stale = profile.take(m_path))
        BluezRfcommChannel::closeSocket(*stale);
    const std::optional<QDBusMessage> reply = connectProfile();
    if (!reply)
        return { stopped, nullptr };
    const std::optional<int> socket = profile.take(m_path);
    if (reply->type() != QDBusMessage::ReplyMessage) {
        logFailure("ConnectProfile")(*reply);
        if (socket)
            BluezRfcommChannel::closeSocket(*socket);
        return { connectFailed, nullptr };
    }
    if (!socket) {
        say("Bluetooth: BlueZ connected the serial port but handed over no socket");
        return { noSocket, nullptr };
    }
    return { 0, std::make_shared<BluezRfcommChannel>(*socket, m_path, std::move(delegate)) };
}

// Waits for BlueZ to answer ConnectProfile, with the worker's loop turning, unless the process is
// asked to stop meanwhile: then nothing is waited for (none when so). BlueZ may still hand a socket
// over for the abandoned call; it is closed as soon as the call is answered.
std::optional<QDBusMessage> BluezClassicDevice::connectProfile()
{
    struct Pending {
        std::optional<QDBusMessage> reply;
        QEventLoop* loop = nullptr;
    };
    const auto pending = std::make_shared<Pending>();
    const auto timeout = std::chrono::ceil<std::chrono::milliseconds>(scaled(connectSeconds));
    callBluez(
        bluezMessage(m_path, bluez::device, "ConnectProfile", { bluez::serialPortUuid }),
        [pending, path = m_path](const QDBusMessage& answer) {
            if (!pending->loop) {
                if (const std::optional<int> late = BluezSerialProfile::shared().take(path))
                    BluezRfcommChannel::closeSocket(*late);
                return;
            }
            pending->reply = answer;
            pending->loop->quit();
        },
        nullptr, static_cast<int>(timeout.count()));
    QEventLoop loop;
    QTimer stopCheck;
    QObject::connect(&stopCheck, &QTimer::timeout, &loop, [&loop] {
        if (ProcessStop::raised())
            loop.quit();
    });
    stopCheck.start(std::chrono::milliseconds(stopCheckMs));
    pending->loop = &loop;
    if (!ProcessStop::raised())
        loop.exec();
    pending->loop = nullptr;
    return pending->reply;
}

void BluezClassicDevice::closeConnection() noexcept
{
    BluezDisconnections::shared().requested(m_path);
    callBluez(bluezMessage(m_path, bluez::device, "Disconnect"), logFailure("Disconnect"));
}

} // namespace dotwren
