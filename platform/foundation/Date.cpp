/*
 * Takes the moment from whichever Clock is installed at the call.
 */
#include "platform/foundation/Date.h"

#include "platform/foundation/Clock.h"

namespace fnd {

Date Date::now()
{
    return Date { Clock::current().now() };
}

} // namespace fnd
