/*
 * Passes one comment praise to RequestCall::status and returns its number unchanged.
 */
#include "service/EntPicRequest.h"

#include "service/RequestCall.h"

long long EntPicRequest::articlePriseTargetid(const std::string&, const std::string& commentId)
{
    return RequestCall::status("/ent/praiseComment", { { "commentId", commentId } });
}
