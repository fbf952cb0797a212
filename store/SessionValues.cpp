/*
 * Reads session values from the shared UserDataManager, the city through a blocking call on the
 * main queue that fills a local before returning.
 */
#include "store/SessionValues.h"

#include "core/UserDataManager.h"
#include "platform/foundation/DispatchQueue.h"

std::string SessionValues::userIdOrZero()
{
    auto userId = UserDataManager::sharedUserDataManager()->getUserId();
    return userId && !userId->empty() ? *userId : "0";
}

fnd::Value SessionValues::selectedCity()
{
    fnd::Value city;
    fnd::DispatchQueue::main().sync([&] { city = UserDataManager::sharedUserDataManager()->selectCityData(); });
    return city;
}
