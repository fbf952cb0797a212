/*
 * Makes one blocking call to add or remove a favourite and returns its code with any error text.
 */
#include "jobs/PostingFavourite.h"

#include "core/UserDataManager.h"
#include "service/JobRequest.h"
#include "service/RequestCall.h"

std::string PostingFavourite::failureText() const
{
    return text.empty() ? std::string(RequestCall::kNetworkErrorText) : text;
}

PostingFavourite PostingFavourite::change(const std::string& jobId, const std::string& userId, bool removing)
{
    PostingFavourite outcome;
    outcome.code = removing ? JobRequest::collectCancelFromUserToType(jobId, userId, "0")
                            : JobRequest::collectJobFromUser(jobId, userId);
    // The text is copied just for a negative code, so a success carries no message.
    if (outcome.code < 0)
        outcome.text = UserDataManager::sharedUserDataManager()->getErrMsg();
    return outcome;
}
