/*
 * Keeps the process-wide Announcer in a platformSlot shared by current and install; until install
 * is called, NoAnnouncer reports no screen reader and drops the speech.
 */
#include "jobs/notices/Announcer.h"

#include "core/base/PlatformSlot.h"

namespace dotwren {

namespace {

class NoAnnouncer : public Announcer {
public:
    bool screenReaderOn() override { return false; }
    void speak(const std::string&) override { }
};

} // namespace

std::shared_ptr<Announcer> Announcer::current() { return platformSlot<Announcer, NoAnnouncer>().get(); }

void Announcer::install(std::shared_ptr<Announcer> announcer)
{
    platformSlot<Announcer, NoAnnouncer>().set(std::move(announcer));
}

} // namespace dotwren
