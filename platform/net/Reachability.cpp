/*
 * Holds the one process-wide status object, built on first use.
 */
#include "platform/net/Reachability.h"

namespace net {

Reachability& Reachability::internet()
{
    static Reachability reachability;
    return reachability;
}

} // namespace net
