#pragma once

#include "platform/foundation/Value.h"

#include <string>

// What the statistics read of the signed-in session, straight from its user-defaults keys:
// "UserData" (the signed-in user's record) and "UserCityData" (the selected city). Safe from
// any thread.
class SessionValues {
public:
    // The signed-in user's id; "0" when signed out or when the record has no id.
    static std::string userIdOrZero();
    // The selected city record; null when none is stored.
    static fnd::Value selectedCity();
};
