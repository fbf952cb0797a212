#pragma once

#include "model/WXRecord.h"

// A comment on a job lecture, with the reply it may have had.
#define JOB_COMMENT_PROPERTIES(P) \
    P(commContent, CommContent)        \
    P(commentId, CommentId)            \
    P(commentTime, CommentTime)        \
    P(headImage, HeadImage)            \
    P(replayContent, ReplayContent)    \
    P(replayId, ReplayId)              \
    P(replayUserId, ReplayUserId)      \
    P(replayUserName, ReplayUserName)  \
    P(userId, UserId)                  \
    P(userName, UserName)

class JobComment final : public WXRecord<JobComment> {
public:
    WX_RECORD(JobComment, JOB_COMMENT_PROPERTIES);
};

#undef JOB_COMMENT_PROPERTIES
