#include "model/NearbyJob.h"

#include "platform/foundation/Value.h"

#include <string>

// Read when a row is filled, not for every job of a reply.
long long NearbyJob::number(Member member) const
{
    return fnd::intValue(fnd::Value(std::string(text(member))));
}
