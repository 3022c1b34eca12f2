#pragma once

#include "common/Failure.h"

#include <string>

namespace brimora::host {

// A failure that a host or its property bag reports to the control calling
// it. what() is the description a designer would show.
class HostError : public Failure {
public:
    explicit HostError(const std::string& description) : Failure(description) {}
};

} // namespace brimora::host
