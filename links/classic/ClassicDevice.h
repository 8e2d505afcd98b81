#pragma once

#include "links/classic/ClassicEvents.h"
#include "links/classic/RfcommChannel.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace dotwren {

// A device paired in the system's Bluetooth settings. Used on the transport's worker thread only.
class ClassicDevice {
public:
    struct Opened {
        int status = 0;
        std::shared_ptr<RfcommChannel> channel;
    };

    virtual ~ClassicDevice() = default;

    virtual std::optional<std::string> name() const = 0;
    // "00-1a-7d-da-71-13" or similar: the form differs by stack, the 12 hex digits do not.
    virtual std::string addressString() const = 0;

    // Starts a query of the device's service directory; 0 when it started. The result goes to
    // target's sdpQueryComplete.
    virtual int startServiceQuery(std::weak_ptr<ClassicEvents> target) = 0;
    // The RFCOMM channel number of the device's serial-port service (UUID 0x1101), when it has one.
    virtual std::optional<std::uint8_t> serialPortChannel() = 0;
    // Opens the channel and waits for the result; status 0 and a channel on success.
    virtual Opened openChannel(std::uint8_t channelID, std::weak_ptr<ClassicEvents> delegate) = 0;
    // Ends the device's baseband connection.
    virtual void closeConnection() noexcept = 0;
};

} // namespace dotwren
