#include "platform/services/Secret.h"

namespace svc {

bool Secret::matches(std::string_view candidate) const
{
    // Every byte is compared, so the time taken does not tell how much of a guess was right.
    if (candidate.size() != value_.size())
        return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < value_.size(); ++i)
        difference |= static_cast<unsigned char>(value_[i] ^ candidate[i]);
    return difference == 0;
}

} // namespace svc
