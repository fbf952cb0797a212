#pragma once

#include "model/NearbyJobList.h"
#include "platform/foundation/Value.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CareerTalk;

// What the home screen takes from the `data` of its replies. A missing or mistyped list reads
// as an empty one, so a successful reply without its list empties the section. Any thread.
class HomeReplies {
public:
    // Each home list shows at most this many entries.
    static constexpr std::size_t kListLimit = 5;

    // "pages", every banner {"img", "title", "iosLink"} that is an object.
    static std::vector<fnd::Value> banners(const fnd::Value& data);
    // The first five items of "jobList", as they are.
    static std::vector<fnd::Value> highPayJobs(const fnd::Value& data);
    // The first five items of "campustalks", their start time shortened to the minute.
    static std::vector<std::shared_ptr<CareerTalk>> careerTalks(const fnd::Value& data);
    // The first `limit` items of "jobList" with their distance as display text.
    static NearbyJobList nearbyJobs(const fnd::Value& data, std::size_t limit = kListLimit);
    // The same from a reply handed over: the jobs read are taken out of its list.
    static NearbyJobList nearbyJobs(fnd::Value&& data, std::size_t limit = kListLimit);

    // A distance in kilometres (a number or a numeric text; anything else reads as 0) as
    // "500米" below 1 km, "1.50千米" below 2 km, "12千米" from 2 km on.
    static std::string distanceText(const fnd::Value& distance);
    // A banner picture's address: an http or https address as it is, a path ("/...") on
    // `webRoot`; "" (no picture) for anything else.
    static std::string pictureAddress(std::string_view img, std::string_view webRoot);
};
