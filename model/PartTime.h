/*
 * Declares a record type from its own macro list; apart from the first two rows it matches
 * Intern's, but changes here do not reach that class.
 */
#pragma once

#include "model/WXRecord.h"

// A part-time job of the part-time list.
#define PART_TIME_PROPERTIES(P) \
    P(partTimeId, PartTimeId)      \
    P(partTimeName, PartTimeName)  \
    P(entName, EntName)            \
    P(updateDate, UpdateDate)      \
    P(jobType, JobType)            \
    P(isTutor, IsTutor)            \
    P(cityName, CityName)          \
    P(cityCode, CityCode)

class PartTime final : public WXRecord<PartTime> {
public:
    WX_RECORD(PartTime, PART_TIME_PROPERTIES);
};

#undef PART_TIME_PROPERTIES
