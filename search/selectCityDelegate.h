#pragma once

#include "platform/foundation/Value.h"

// Told the city a person picked in the city picker.
class selectCityDelegate {
public:
    virtual ~selectCityDelegate() = default;

    // `city` is an entry of the city list: {cityCode, cityName, level[, cityList]}.
    virtual void setSelectCityWithNar(const fnd::Value& /*city*/) { }
};
