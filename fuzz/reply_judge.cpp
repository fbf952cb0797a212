// A reply's text judged as the request classes judge it: both judgements agree, and the
// readings of a request row never call a failure a success.
#include "fuzz/FuzzEnvironment.h"
#include "service/RequestCall.h"
#include "service/RequestEnvelope.h"

// Judges one text through both functions, then carries the result into a RequestCall outcome by
// hand so that the row readers can be run on it without a request.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::prepareEnvironment();
    auto text = fuzzing::text(data, size);
    auto whole = judgeReply(false, text, "/fuzz");
    auto dataOnly = judgeReplyData(false, text, "/fuzz");
    fuzzing::require(whole.outcome == dataOnly.outcome && whole.code == dataOnly.code &&
                         whole.description == dataOnly.description && whole.data == dataOnly.data,
                     "both judgements of a reply agree");
    // The check runs one way: a success must carry code 2000, but a reply with code 2000 need not
    // be a success.
    fuzzing::require(!whole.succeeded() || whole.code == 2000, "only code 2000 is success");
    // The flag must outweigh the text, even one that was judged a success above.
    fuzzing::require(judgeReply(true, text, "/fuzz").outcome == JudgedReply::Outcome::Failed, "a transport failure is a failure");

    RequestCall::Outcome outcome;
    // Whatever is neither a success nor a service error, Failed included, becomes Unreadable here.
    outcome.kind = whole.outcome == JudgedReply::Outcome::Success        ? RequestCall::Outcome::Kind::Success
                   : whole.outcome == JudgedReply::Outcome::ServiceError ? RequestCall::Outcome::Kind::ServiceError
                                                                         : RequestCall::Outcome::Kind::Unreadable;
    outcome.code = whole.code;
    outcome.description = whole.description;
    outcome.data = whole.data;
    RequestCall::StatusRow status{RequestCall::int32Field("status")};
    auto statusValue = RequestCall::status(outcome, status);
    // A status below zero is demanded only where the outcome did not succeed; a success may read
    // as any number.
    fuzzing::require(outcome.succeeded() || statusValue < 0, "a refused or unreadable reply never reads as success");
    RequestCall::ValueRow count{RequestCall::int64Field("count")};
    (void)RequestCall::value(outcome, count);
    (void)RequestCall::answeredStatus(outcome, status);
    return 0;
}
