/*
 * Declares a record type from one long macro list of name pairs, which WX_RECORD receives whole
 * and which is undefined again after the class.
 */
#pragma once

#include "model/WXRecord.h"

// A job posting in full.
#define JOB_DETAILS_PROPERTIES(P) \
    P(jobId, JobId)                              \
    P(jobType, JobType)                          \
    P(jobName, JobName)                          \
    P(jobDesc, JobDesc)                          \
    P(minSalary, MinSalary)                      \
    P(maxSalary, MaxSalary)                      \
    P(entId, EntId)                              \
    P(entName, EntName)                          \
    P(isValid, IsValid)                          \
    P(jobNum, JobNum)                            \
    P(auditStatus, AuditStatus)                  \
    P(address, Address)                          \
    P(phoneNo, PhoneNo)                          \
    P(locationDetail, LocationDetail)            \
    P(publishTime, PublishTime)                  \
    P(updateTime, UpdateTime)                    \
    P(expireTime, ExpireTime)                    \
    P(showContactFlag, ShowContactFlag)          \
    P(isDoubleChoose, IsDoubleChoose)            \
    P(otherJobNum, OtherJobNum)                  \
    P(entLocationFullName, EntLocationFullName)  \
    P(entContactpPerson, EntContactpPerson)      \
    P(skill, Skill)                              \
    P(descjob, Descjob)                          \
    P(benefitsIds, BenefitsIds)                  \
    P(otherBenefits, OtherBenefits)              \
    P(regionCode, RegionCode)

// Final, with itself as WXRecord's template argument, so the base knows the concrete class at
// compile time.
class JobDetails final : public WXRecord<JobDetails> {
public:
    // Similar rows are separate properties: jobDesc and descjob, or jobNum and otherJobNum, do not
    // stand in for each other, so a change to one leaves the other as it was.
    WX_RECORD(JobDetails, JOB_DETAILS_PROPERTIES);
};

#undef JOB_DETAILS_PROPERTIES
