#pragma once

#include <cstddef>
#include <cstdint>

namespace dotwren {

class ClassicDevice;
class RfcommChannel;

// The callbacks of the Bluetooth Classic stack, delivered on the event loop of the thread that made
// the call they answer (the transport's worker).
class ClassicEvents {
public:
    virtual ~ClassicEvents() = default;

    // A service query ended; status 0 means it succeeded. The device may be absent.
    virtual void sdpQueryComplete(const ClassicDevice* device, int status) = 0;
    // Bytes arrived on a channel; data may be absent.
    virtual void rfcommChannelData(RfcommChannel* channel, const std::uint8_t* data, std::size_t length) = 0;
    virtual void rfcommChannelClosed(RfcommChannel* channel) = 0;
};

} // namespace dotwren
