#pragma once

#include "model/WXRecord.h"

// An industry of the job lectures.
#define INDUSTRY_JOB_PROPERTIES(P) \
    P(industryCode, IndustryCode)  \
    P(industryName, IndustryName)

class IndustryJob final : public WXRecord<IndustryJob> {
public:
    WX_RECORD(IndustryJob, INDUSTRY_JOB_PROPERTIES);
};

#undef INDUSTRY_JOB_PROPERTIES
