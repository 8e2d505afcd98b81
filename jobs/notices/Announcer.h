#pragma once

#include <memory>
#include <string>

namespace dotwren {

// Spoken announcements for users of a screen reader, as the notifier needs them.
class Announcer {
public:
    virtual ~Announcer() = default;

    virtual bool screenReaderOn() = 0;
    // Speaks the text at high priority without waiting for the speech.
    virtual void speak(const std::string& text) = 0;

    // The process-wide implementation: one that hears of no screen reader until one is installed.
    static std::shared_ptr<Announcer> current();
    static void install(std::shared_ptr<Announcer> announcer);
};

} // namespace dotwren
