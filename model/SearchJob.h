/*
 * Declares a record whose eleven properties come from one row list, which WX_RECORD turns into the
 * index enum, the name table and the accessors, all in row order.
 */
#pragma once

#include "model/WXRecord.h"

// One job-search hit.
#define SEARCH_JOB_PROPERTIES(P) \
    P(entId, EntId)            \
    P(jobId, JobId)            \
    P(jobName, JobName)        \
    P(entName, EntName)        \
    P(address, Address)        \
    P(updateTime, UpdateTime)  \
    P(minSalary, MinSalary)    \
    P(maxSalary, MaxSalary)    \
    P(type, Type)              \
    P(distance, Distance)      \
    P(isapplied, Isapplied)

class SearchJob final : public WXRecord<SearchJob> {
public:
    WX_RECORD(SearchJob, SEARCH_JOB_PROPERTIES);
};

#undef SEARCH_JOB_PROPERTIES
