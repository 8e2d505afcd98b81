/*
 * Builds each kind of Activity. Each factory sets only the payload its kind uses and leaves the
 * others at their defaults, so the defaulted equality compares like with like.
 */
#include "jobs/status/Activity.h"

namespace dotwren {

Activity Activity::preparing(std::string title)
{
    Activity activity(Kind::preparing);
    activity.m_title = std::move(title);
    return activity;
}

Activity Activity::printing(int index, int total, double fraction)
{
    Activity activity(Kind::printing);
    activity.m_index = index;
    activity.m_total = total;
    activity.m_fraction = fraction;
    return activity;
}

Activity Activity::idle() { return Activity(Kind::idle); }

Activity Activity::connecting() { return Activity(Kind::connecting); }

Activity Activity::checking() { return Activity(Kind::checking); }

} // namespace dotwren
