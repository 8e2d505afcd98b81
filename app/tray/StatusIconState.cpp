#include "app/tray/StatusIconState.h"

namespace dotwren {

StatusIconState StatusIconState::of(const StatusCenter::Snapshot& snapshot, const StatusText& status)
{
    StatusIconState state;
    state.printing = snapshot.busy();
    state.badge = snapshot.hasUnseenError() || (status.problem && !snapshot.lastError);
    if (snapshot.activity.kind() == Activity::Kind::printing)
        // Cut toward zero, as the status text writes it.
        state.percent = static_cast<int>(snapshot.activity.fraction() * 100);
    return state;
}

} // namespace dotwren
