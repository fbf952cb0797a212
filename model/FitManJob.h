#pragma once

#include "model/WXRecord.h"

// A job suited to the user, in the forum's suited-jobs block.
#define FIT_MAN_JOB_PROPERTIES(P) \
    P(jobId, JobId)      \
    P(jobName, JobName)

class FitManJob final : public WXRecord<FitManJob> {
public:
    WX_RECORD(FitManJob, FIT_MAN_JOB_PROPERTIES);
};

#undef FIT_MAN_JOB_PROPERTIES
