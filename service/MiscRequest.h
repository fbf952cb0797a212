#pragma once

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

// Reference tables from the service: the universities of a province, the majors, the cities,
// and the latest application version. Each call is one blocking exchange on the calling thread,
// recorded as traffic whatever its outcome. Every failure gives nothing and stores no text.
class MiscRequest {
public:
    // `data`: the universities (entries with "universityName").
    static std::optional<fnd::Value> getUniversityList(const std::string& provCode);
    static std::optional<fnd::Value> getMajorList();
    // Sent without any parameter.
    static std::optional<fnd::Value> getCityList();
    // Sent without any parameter, `intVer` as the service version; the reply header's
    // "lastVerInfo".
    static std::optional<fnd::Value> updateCheck(const std::string& intVer);
};
