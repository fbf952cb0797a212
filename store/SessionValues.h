#pragma once

#include "platform/foundation/Value.h"

#include <string>

// What the statistics read of the session (UserDataManager).
class SessionValues {
public:
    // The signed-in user's id; "0" when signed out or when the record has no id. Any thread.
    static std::string userIdOrZero();
    // A copy of the session's selected city record; null when none. Any thread: the session's
    // value belongs to the main thread, so another thread waits for the main run loop to read it.
    static fnd::Value selectedCity();
};
