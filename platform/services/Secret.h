#pragma once

#include <string>
#include <string_view>

namespace svc {

// A key or secret handed to an outside component. It can be checked but never read back, so
// no record, log or test failure message can show it.
class Secret {
public:
    Secret() = default;
    explicit Secret(std::string value)
        : value_(std::move(value))
    {
    }

    bool isSet() const { return !value_.empty(); }
    bool matches(std::string_view candidate) const;

private:
    std::string value_;
};

} // namespace svc
