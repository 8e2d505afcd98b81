#pragma once

#include <string>

namespace dotwren {

// A failure the platform reports for a connection or a write: its domain, code and description.
struct BleError {
    // The central's own domain, and its codes that mean the pairing with the peer is broken.
    static constexpr const char* centralDomain = "BleCentral";
    static constexpr int peerRemovedPairingInformation = 14;
    static constexpr int encryptionTimedOut = 15;

    std::string domain;
    int code = 0;
    std::string description;
};

} // namespace dotwren
