/*
 * Reads the lists of the home sections out of reply data. leadingItems() supplies pointers to the
 * wanted array items, and the banner, job and talk readers copy or convert what these point to.
 * Nearby jobs and distance texts are passed on to NearbyJobList, and pictureAddress() resolves
 * banner pictures against the web root.
 */
#include "home/HomeReplies.h"

#include "home/FunctionGridView.h"
#include "model/CareerTalk.h"
#include "platform/foundation/Text.h"

#include <algorithm>
#include <utility>

namespace {

// The items of the array member `key`, at most `limit` of them, read in place in `data`; none
// when it is no array.
std::vector<const fnd::Value*> leadingItems(const fnd::Value& data, std::string_view key, std::size_t limit)
{
    // The pointers lead into `data`, so they hold only while it lives unchanged.
    std::vector<const fnd::Value*> items;
    const auto* list = fnd::member(data, key);
    if (!list || !list->is_array())
        return items;
    // min() keeps a limit of SIZE_MAX, as banners() passes it, from being reserved literally.
    items.reserve(std::min(limit, list->size()));
    for (const auto& item : *list) {
        if (items.size() == limit)
            break;
        items.push_back(&item);
    }
    return items;
}

std::optional<std::string> optionalText(const fnd::Value& item, std::string_view key)
{
    const auto* value = fnd::member(item, key);
    // Missing and null both give nothing, while an empty text is kept as a value.
    if (!value || value->is_null())
        return std::nullopt;
    return fnd::stringValue(*value);
}

} // namespace

std::vector<fnd::Value> HomeReplies::banners(const fnd::Value& data)
{
    std::vector<fnd::Value> banners;
    for (const auto* item : leadingItems(data, "pages", SIZE_MAX))
        if (item->is_object())
            banners.push_back(*item);
    return banners;
}

std::vector<fnd::Value> HomeReplies::highPayJobs(const fnd::Value& data)
{
    std::vector<fnd::Value> jobs;
    for (const auto* item : leadingItems(data, "jobList", kListLimit))
        jobs.push_back(*item);
    return jobs;
}

std::vector<std::shared_ptr<CareerTalk>> HomeReplies::careerTalks(const fnd::Value& data)
{
    std::vector<std::shared_ptr<CareerTalk>> talks;
    for (const auto* entry : leadingItems(data, "campustalks", kListLimit)) {
        const fnd::Value& item = *entry;
        auto talk = std::make_shared<CareerTalk>();
        talk->setCareerTalkId(optionalText(item, "id"));
        talk->setCareerTalkName(optionalText(item, "name"));
        talk->setCityName(optionalText(item, "cityname"));
        // Without a start time the field keeps its initial state; convertDate() is given present
        // values only.
        if (auto start = optionalText(item, "starttime"))
            talk->setStartTime(FunctionGridView::convertDate(*start));
        talk->setUniversityName(optionalText(item, "universityname"));
        talks.push_back(std::move(talk));
    }
    return talks;
}

NearbyJobList HomeReplies::nearbyJobs(const fnd::Value& data, std::size_t limit)
{
    return NearbyJobList::read(data, limit);
}

NearbyJobList HomeReplies::nearbyJobs(fnd::Value&& data, std::size_t limit)
{
    return NearbyJobList::read(std::move(data), limit);
}

std::string HomeReplies::distanceText(const fnd::Value& distance)
{
    return NearbyJobList::distanceText(distance);
}

std::string HomeReplies::pictureAddress(std::string_view img, std::string_view webRoot)
{
    // The lower-case copy serves the scheme test alone; the address goes back in its own case.
    const auto lower = fnd::toLower(img);
    if (fnd::hasPrefix(lower, "http://") || fnd::hasPrefix(lower, "https://"))
        return std::string(img);
    // "//host/a.png" starts with a slash yet names a host, so it is refused along with relative
    // paths.
    if (!fnd::hasPrefix(img, "/") || fnd::hasPrefix(img, "//") || webRoot.empty())
        return {};
    // `img` brings its own slash, so a root ending in "/" and "/a.png" join with a single one.
    while (!webRoot.empty() && webRoot.back() == '/')
        webRoot.remove_suffix(1);
    return std::string(webRoot) + std::string(img);
}
