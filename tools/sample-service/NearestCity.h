#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace sample {

// The city lookup of the sample service: the city of a small table whose coordinate lies
// nearest to the request's. The table is a JSON array of {"name", "lat", "lng", "city"}, where
// "city" is the text the reply gives (the name the client's city table knows).
class NearestCity {
public:
    // The reply's data {"city": ...}; nothing when the request has no readable "lat" and
    // "lng" or the table is empty or unreadable.
    static std::optional<fnd::Value> lookup(const fnd::Value& cities, const fnd::Value& parameter);
};

} // namespace sample
