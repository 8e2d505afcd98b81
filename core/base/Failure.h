#pragma once

#include <exception>
#include <string>

namespace dotwren {

// A plain error with one text, for file and tool messages that need no recovery.
class Failure : public std::exception {
public:
    explicit Failure(std::string description)
        : description(std::move(description))
    {
    }

    const char* what() const noexcept override { return description.c_str(); }

    std::string description;
};

} // namespace dotwren
