#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CampusTalk;
class EntDetails;
class Intern;
class JobDetails;
class PartTime;

// The campus requests: one page of career talks, job fairs, part-time jobs or internships, the
// subscription to a region's career talks, the web ticket and a few lookups. Each call is one
// blocking exchange on the calling thread, recorded as traffic whatever its outcome.
//
// The list calls build their records on the calling thread and give an empty list on every
// failure, as for an empty page; they store no text.
class JobTypeRequest {
public:
    static std::vector<std::shared_ptr<CampusTalk>> campusTalkListCityCodeBeginIndexEndIndex(
        const std::string& keyWord, const std::string& cityCode, const std::string& beginIndex,
        const std::string& endIndex);
    // Job fairs as CampusTalk records: id, name, start time, city and university only.
    static std::vector<std::shared_ptr<CampusTalk>> JobFairListCityCodeBeginIndexEndIndex(
        const std::string& keyWord, const std::string& cityCode, const std::string& beginIndex,
        const std::string& endIndex);
    // A missing keyword or city is sent as the empty text.
    static std::vector<std::shared_ptr<PartTime>> partTimeListCityCodeBeginIndexEndIndex(
        const std::optional<std::string>& keyWord, const std::optional<std::string>& cityCode,
        const std::string& beginIndex, const std::string& endIndex);
    static std::vector<std::shared_ptr<Intern>> internListCityCodeBeginIndexEndIndex(
        const std::optional<std::string>& keyWord, const std::optional<std::string>& cityCode,
        const std::string& beginIndex, const std::string& endIndex);
    // The same pages for screens that must tell a failure from an empty page: nothing when
    // the service could not be reached, sent no readable reply or refused.
    static std::optional<std::vector<std::shared_ptr<CampusTalk>>> campusTalkListOutcome(
        const std::string& keyWord, const std::string& cityCode, const std::string& beginIndex,
        const std::string& endIndex);
    static std::optional<std::vector<std::shared_ptr<CampusTalk>>> JobFairListOutcome(
        const std::string& keyWord, const std::string& cityCode, const std::string& beginIndex,
        const std::string& endIndex);
    static std::optional<std::vector<std::shared_ptr<PartTime>>> partTimeListOutcome(
        const std::optional<std::string>& keyWord, const std::optional<std::string>& cityCode,
        const std::string& beginIndex, const std::string& endIndex);
    static std::optional<std::vector<std::shared_ptr<Intern>>> internListOutcome(
        const std::optional<std::string>& keyWord, const std::optional<std::string>& cityCode,
        const std::string& beginIndex, const std::string& endIndex);
    // `type` 0 subscribes to the region's career talks; any other value ends the subscription
    // (the region is then not sent). 0 on success; the negated respCode after storing respDesc
    // as the session's last error text; -1 after storing a network error text when the
    // service could not be reached or sent no readable reply.
    static long long collectJobTypeTypeCityCode(const std::string& userId, long long type,
                                                const std::string& regionCode);
    // The signed-in user's web ticket; "" on any failure, and at once when nobody is signed in.
    static std::string getWebTicks();
    // data.activeState; -1 on every failure.
    static long long getActivityStatus();
    // The record made from `data` on the main thread (see WXBaseModel::setAttributes), its
    // entId set once more at once on the calling thread; an empty record on any failure,
    // never null.
    static std::shared_ptr<JobDetails> getJobDetails(const std::string& jobId);
    static std::shared_ptr<EntDetails> getEntDetails(const std::string& entId);
    // Sends the request and returns at once; the reply is not read. Its traffic is recorded on
    // the main thread when the exchange ends. A missing user id is sent as the empty text.
    static void campusTalkDetailUserID(const std::string& campusTalkId, const std::optional<std::string>& userId);
};
