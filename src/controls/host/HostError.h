#pragma once

#include <stdexcept>
#include <string>

namespace brimora::host {

// A failure that a host or its property bag reports to the control calling
// it. what() is the description a designer would show.
class HostError : public std::runtime_error {
public:
    explicit HostError(const std::string& description) : std::runtime_error(description) {}
};

} // namespace brimora::host
