/*
 * Declares a record type from a macro list of name pairs that WX_RECORD receives whole.
 */
#pragma once

#include "model/WXRecord.h"

// An internship of the internship list.
#define INTERN_PROPERTIES(P) \
    P(internId, InternId)      \
    P(internName, InternName)  \
    P(entName, EntName)        \
    P(updateDate, UpdateDate)  \
    P(jobType, JobType)        \
    P(isTutor, IsTutor)        \
    P(cityName, CityName)      \
    P(cityCode, CityCode)

class Intern final : public WXRecord<Intern> {
public:
    WX_RECORD(Intern, INTERN_PROPERTIES);
};

#undef INTERN_PROPERTIES
