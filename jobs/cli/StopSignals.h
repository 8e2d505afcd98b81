#pragma once

namespace dotwren {

// While it lives, an interrupt, a termination request or a hang-up stops the running job as the
// Stop button does, so that the command still closes its link and waits for BlueZ, and ends a search
// or a connection under way at once (see ProcessStop); a second one ends the process at once. Afterwards, endIfCaught
// ends the process by the signal that came.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Ends the process as the caught signal would have, if one came; returns otherwise.
    static void endIfCaught();
};

} // namespace dotwren
