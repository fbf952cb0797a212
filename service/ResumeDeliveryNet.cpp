/*
 * Sends the signed-in user's two resume queries, each under its own number, 0 or 1, matching the
 * pair the constructor gives BlockReplyNet.
 */
#include "service/ResumeDeliveryNet.h"

#include "core/UserDataManager.h"

namespace {

fnd::Value userParameters()
{
    // With no stored user id, the empty text goes out instead.
    return { { "userId", UserDataManager::sharedUserDataManager()->getUserId().value_or("") } };
}

} // namespace

std::shared_ptr<ResumeDeliveryNet> ResumeDeliveryNet::shareResueDeliverNet()
{
    static auto shared = std::make_shared<ResumeDeliveryNet>();
    return shared;
}

void ResumeDeliveryNet::getIsExistResumeblock(Block block, Failure failed)
{
    send("/newresume/exist", userParameters(), 0, std::move(block), std::move(failed));
}

void ResumeDeliveryNet::getResumeListBlock(Block block, Failure failed)
{
    send("/newresume/list", userParameters(), 1, std::move(block), std::move(failed));
}
