/*
 * Declares a record type from a single property list, in which each row pairs a name with its
 * capitalised form.
 */
#pragma once

#include "model/WXRecord.h"

// A campus career talk or job fair.
#define CAMPUS_TALK_PROPERTIES(P) \
    P(campusTalkId, CampusTalkId)            \
    P(campusTalkName, CampusTalkName)        \
    P(startTime, StartTime)                  \
    P(cityName, CityName)                    \
    P(universityName, UniversityName)        \
    P(infoSource, InfoSource)                \
    P(cityCode, CityCode)                    \
    P(firstCityName, FirstCityName)          \
    P(campusTalkAddr, CampusTalkAddr)        \
    P(entName, EntName)                      \
    P(campusTalkContent, CampusTalkContent)  \
    P(contactPerson, ContactPerson)          \
    P(contactPhone, ContactPhone)            \
    P(isCollect, IsCollect)

class CampusTalk final : public WXRecord<CampusTalk> {
public:
    // The list macro is passed by name, so it must still be defined here; the #undef can come only
    // after the class.
    WX_RECORD(CampusTalk, CAMPUS_TALK_PROPERTIES);
};

#undef CAMPUS_TALK_PROPERTIES
