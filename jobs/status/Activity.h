#pragma once

#include <string>

namespace dotwren {

// What the printing side is doing. The payload accessors answer for their own kind only:
// title() for preparing; index(), total() and fraction() for printing.
class Activity {
public:
    enum class Kind { preparing, printing, idle, connecting, checking };

    Activity() = default;

    static Activity preparing(std::string title);
    // index counts from 1; fraction is the share of the current label's bytes sent, 0…1.
    static Activity printing(int index, int total, double fraction);
    static Activity idle();
    static Activity connecting();
    static Activity checking();

    Kind kind() const { return m_kind; }
    const std::string& title() const { return m_title; }
    int index() const { return m_index; }
    int total() const { return m_total; }
    double fraction() const { return m_fraction; }

    // Same kind and equal payloads; the other kinds' payloads are always empty.
    bool operator==(const Activity&) const = default;

private:
    explicit Activity(Kind kind)
        : m_kind(kind)
    {
    }

    Kind m_kind = Kind::idle;
    std::string m_title;
    int m_index = 0;
    int m_total = 0;
    double m_fraction = 0;
};

} // namespace dotwren
