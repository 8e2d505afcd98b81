#pragma once

#include "links/classic/ClassicEvents.h"

#include <cstdint>
#include <memory>
#include <span>

namespace dotwren {

// An open RFCOMM channel to a paired device. Used on the transport's worker thread only.
class RfcommChannel {
public:
    virtual ~RfcommChannel() = default;

    virtual bool isOpen() const = 0;
    // The largest write in bytes.
    virtual std::uint16_t mtu() const = 0;
    // Writes the bytes and waits until they are handed over; 0 on success.
    virtual int write(std::span<const std::uint8_t> bytes) = 0;
    // Where data and the channel's closing are reported; an empty pointer stops the reports.
    virtual void setDelegate(std::weak_ptr<ClassicEvents> delegate) noexcept = 0;
    virtual void close() noexcept = 0;
};

} // namespace dotwren
