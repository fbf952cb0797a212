#pragma once

#include "platform/foundation/Value.h"
#include "platform/services/Location.h"

#include <string>
#include <vector>

namespace svc {

// A reverse-geocoding result. Its address dictionary uses the keys "State", "City",
// "SubLocality" and "FormattedAddressLines" (a list of texts), among others.
struct Placemark {
    Location location;
    fnd::Value addressDictionary = fnd::Value::object();

    static Placemark withAddress(const std::string& state, const std::string& city,
                                 const std::string& subLocality,
                                 const std::vector<std::string>& formattedAddressLines)
    {
        Placemark placemark;
        placemark.addressDictionary = {{"State", state},
                                       {"City", city},
                                       {"SubLocality", subLocality},
                                       {"FormattedAddressLines", formattedAddressLines}};
        return placemark;
    }
};

} // namespace svc
