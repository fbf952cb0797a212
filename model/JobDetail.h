#pragma once

#include "model/WXRecord.h"

// A job lecture: the job, its description and its comment and praise counts.
#define JOB_DETAIL_PROPERTIES(P) \
    P(jobId, JobId)                              \
    P(jobName, JobName)                          \
    P(JobResponsibilities, JobResponsibilities)  \
    P(commentNum, CommentNum)                    \
    P(isPraise, IsPraise)                        \
    P(jobDesc, JobDesc)                          \
    P(jobTags, JobTags)                          \
    P(jobRequirements, JobRequirements)          \
    P(praiseNum, PraiseNum)

class JobDetail final : public WXRecord<JobDetail> {
public:
    WX_RECORD(JobDetail, JOB_DETAIL_PROPERTIES);
};

#undef JOB_DETAIL_PROPERTIES
