#pragma once

#include <memory>
#include <vector>

namespace dotwren {

class BleCharacteristic;

// The characteristics of a printer a job goes through: the one its bytes are written to, and the one
// the printer answers on.
class PrintChannel {
public:
    using Characteristics = std::vector<std::shared_ptr<BleCharacteristic>>;

    PrintChannel() = delete;

    // The first characteristic that passes a rule, the rules tried in order of preference; none when
    // none passes.
    static std::shared_ptr<BleCharacteristic> writer(const Characteristics& characteristics);
    // The printer's known notify characteristic, else one that notifies in the writer's service.
    static std::shared_ptr<BleCharacteristic> listener(
        const Characteristics& characteristics, const BleCharacteristic& writer);
};

} // namespace dotwren
