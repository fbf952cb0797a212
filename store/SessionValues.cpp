#include "store/SessionValues.h"

#include "platform/foundation/UserDefaults.h"

std::string SessionValues::userIdOrZero()
{
    auto record = fnd::UserDefaults::standard().dictionaryForKey("UserData");
    const auto* userId = fnd::member(record, "userId");
    if (!userId || userId->is_null())
        return "0";
    auto text = fnd::stringValue(*userId);
    return text.empty() ? "0" : text;
}

fnd::Value SessionValues::selectedCity()
{
    return fnd::UserDefaults::standard().dictionaryForKey("UserCityData");
}
