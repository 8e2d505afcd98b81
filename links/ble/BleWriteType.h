#pragma once

namespace dotwren {

// A write with response is confirmed by the peer; one without response only waits for room on the link.
enum class BleWriteType { withResponse, withoutResponse };

} // namespace dotwren
